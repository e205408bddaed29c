// Internal calls behind the widget toolkit's types in the host API assembly
// (Kestrel.UIEventListener).
#pragma once

void RegisterUIBindings();
