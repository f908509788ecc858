// The signals' code comes from moc; this unit anchors it in lodgeview_controls.
#include "player/controls/ControlEvents.h"
