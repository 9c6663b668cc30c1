#include "shell/utils.h"
// Implemented with the program-starting work.
