#pragma once

// Registers the headless commands of this folder (program-update) with the command line.
void registerUpdateCommands();
