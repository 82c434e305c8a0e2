#pragma once
// Registers the shell's pictures (background, about strip, preview
// buttons); they live in a static library, so the program asks for them.
void InitShellResources();
