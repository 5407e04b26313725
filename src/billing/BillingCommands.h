#pragma once

// Registers the headless commands of this folder (bill-pass, room-charge) with the command line.
void registerBillingCommands();
