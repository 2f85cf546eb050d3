#include "foldwick/reduce_net.h"

#include "foldwick/reduction_engine.h"

bool reduce_net(const NetMaps& net, const ReductionSettings& settings) {
  // Without a step the net stays as read; the engine's set-up would be
  // wasted work.
  if (settings.steps <= 0) return true;
  ReductionEngine engine(net);
  engine.run(settings.rule_enabled, settings.steps, settings.log);
  engine.store(net);
  return true;
}
