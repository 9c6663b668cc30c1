#include "shell/launch.h"
// Implemented with the program-starting work.
