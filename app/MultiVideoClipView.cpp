#include "app/MultiVideoClipView.h"
