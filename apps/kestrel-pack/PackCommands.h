// The subcommands of kestrel-pack; each lives in its own file.
#pragma once

// kestrel-pack bundle <content.json> <out-dir>
int RunBundleCommand(int argc, char** argv);
// kestrel-pack patch <folder> <archive.zip>
int RunPatchCommand(int argc, char** argv);
