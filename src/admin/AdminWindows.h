#pragma once

// Registers the windows of this folder with the window registry.
void installAdminWindows();
