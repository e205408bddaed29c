// Internal calls behind Kestrel.VideoPlayer of the host API assembly.
#pragma once

void RegisterMediaBindings();
