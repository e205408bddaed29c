// The subcommands of kestrel-pack; each lives in its own file.
#pragma once

// kestrel-pack bundle <content.json> <out-dir>
int RunBundleCommand(int argc, char** argv);
// kestrel-pack patch <folder> <archive.zip> [--sign <private key>]
int RunPatchCommand(int argc, char** argv);
// kestrel-pack delta <old-folder> <new-folder> <archive.zip> [--sign <private key>]
int RunDeltaCommand(int argc, char** argv);
// kestrel-pack keygen <private key> <public key>
int RunKeygenCommand(int argc, char** argv);
// kestrel-pack publish <releases-dir> <out-dir> --public-url URL
int RunPublishCommand(int argc, char** argv);
