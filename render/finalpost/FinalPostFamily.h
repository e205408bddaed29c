// RegisterFinalPostFamily: the final post effects' volume components, the feature with
// its settings reader and hot-fix members. Safe to call more than once.
#pragma once

void RegisterFinalPostFamily();
