// RegisterEffectShowcases: every effect family's showcase entries (EffectShowcase), in
// the families' order, for the effects viewer's contact sheet and the benchmarks; with a
// running engine also the battle test scene under its name "BattleTest". Call after
// RegisterEffectFamilies. Safe to call more than once.
//
//   RegisterEffectFamilies();
//   RegisterEffectShowcases();
//   for (const EffectShowcase& s : EffectShowcases::All()) ...
#pragma once

void RegisterEffectShowcases();
