// Placeholder until this part of the game is built.
#include "assets/progress.h"

void showProgress(const char*, float) {}
