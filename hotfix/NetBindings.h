// Internal calls behind Kestrel.WebRequest of the host API assembly.
#pragma once

void RegisterNetBindings();
