// The one call the demo hot-fix assembly needs beyond the host API: the text of a label
// widget ("HotFix_Kestrel.DemoLabel::Internal_SetText"). Registered once, before the
// assembly loads.
#pragma once

void RegisterDemoBindings();
