#include "tests/support/EventLoop.h"
