#pragma once

// Registers the headless commands of this folder (db-update) with the command line.
void registerDbUpdateCommands();
