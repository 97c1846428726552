#include "qt/widgets.h"
#include "qt/platform.h"
#include "qt/x11.h"
#include <QWidget>
