#include "platform/textedit/textbuffer.h"
