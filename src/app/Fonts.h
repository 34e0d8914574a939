#pragma once

// The texts of the program name the fonts "ＭＳ ゴシック" (fixed pitch) and
// "ＭＳ Ｐゴシック" (proportional); the IPA fonts stand in for them, so Japanese
// renders with the right metrics on a fresh machine.
void InstallFontSubstitutes();
