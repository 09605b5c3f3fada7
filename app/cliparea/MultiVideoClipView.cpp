#include "app/cliparea/MultiVideoClipView.h"
