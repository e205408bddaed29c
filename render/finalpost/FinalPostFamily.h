// RegisterFinalPostFamily: the final post effects' volume components, the feature with
// its settings reader, hot-fix members and showcase entries. Safe to call more than once.
#pragma once

void RegisterFinalPostFamily();
