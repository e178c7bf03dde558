#pragma once

// Resources compiled into quillbox.exe (and the window tests) by quillbox.rc; plain #defines,
// since windres reads this file too.
#define QUILLBOX_ICON 101
#define QUILLBOX_SPLASH_PNG 102
