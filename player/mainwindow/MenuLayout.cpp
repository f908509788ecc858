/*
 * Turns a menu button's tag into a MenuLayout for the window to apply. Each case sets only the
 * components it shows or hides and leaves the rest unset, so those keep their current state. Tags
 * 2 to 6 give the same components.
 */
#include "player/mainwindow/MenuLayout.h"

namespace lodgeview {

MenuLayout LayoutForMenu(int tag)
{
    MenuLayout l;
    switch (tag) {
    case 0: // movies
        l.MovieMenuActive = true;
        l.VLC = false;
        l.contWeb = false;
        l.contMedia = l.contMenu = l.contWebMenu = true;
        l.contMediaSearch = false;
        l.pnMediaControl = l.splMainMenu = l.pnNewMediaWeb = true;
        l.btnCartoon = false;
        l.NewMediaWeb = true;
        // Movies is the only case that sets sizeable, which undoes the fixed cartoon size.
        l.titlePicture = "lodgeview_logo.jpg";
        l.sizeable = true;
        break;
    case 1: // cartoons
        l.contWebMedia = false;
        l.contMediaTitle = true;
        l.fixedCartoonSize = true;
        l.MovieMenuActive = false;
        l.contWeb = l.splMainMenu = false;
        l.contMedia = true;
        l.contMenu = l.contWebMenu = l.contMediaSearch = l.pnMediaControl = false;
        l.pnNewMediaWeb = false;
        l.btnCartoon = true;
        l.NewMediaWeb = false;
        l.titleHeight = 524;
        l.titlePicture = "CARTOON.bmp";
        // Cartoons hide the control panel and also press its Stop.
        l.pressStop = true;
        break;
    case 2:
    case 3:
    case 4:
    case 5: // web services
        l.contWeb = true;
        l.splMainMenu = l.contMedia = l.contMenu = false;
        l.contWebMenu = true;
        l.contMediaSearch = l.pnMediaControl = false;
        break;
    case 6: // tourist information
        l.contWeb = true;
        l.contMedia = l.contMenu = l.splMainMenu = false;
        l.contWebMenu = true;
        l.contMediaSearch = l.pnMediaControl = false;
        break;
    case 8: // saved videos
        l.contWeb = false;
        l.contMedia = l.contMenu = true;
        l.contWebMenu = false;
        l.contMediaSearch = true;
        l.splMainMenu = l.pnMediaControl = true;
        break;
    // Every component stays unset, so nothing on screen changes, and with highlight off the
    // previous button stays selected; tag 7 ends up here too.
    default: // help, and anything unknown
        l.highlight = false;
        break;
    }
    return l;
}

} // namespace lodgeview
