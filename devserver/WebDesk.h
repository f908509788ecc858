#pragma once
// The server's web pages and plain replies for the terminals' browsers and the cartoon button:
// the two menu pages, the mini window's redirect pages, the cartoon reply and page, and the
// purchase page with the order it records. Pages are UTF-8 HTML.
#include "devserver/Catalogue.h"
#include "devserver/Reply.h"
#include "devserver/Terminals.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lodgeview::devserver {

// The size the purchase page gives its window (window.resizeTo); the payment dialog's
// background picture is drawn to it. The top 50 pixels of the page are covered by the dialog.
inline constexpr int kPurchaseWindowWidth = 360;
inline constexpr int kPurchaseWindowHeight = 320;

// "TAVIRA_VIDEO=" and the title's four fields, each behind a name of the length the player
// skips (12, 6, 8 and 14 characters with the "=").
std::string PlayCommand(const Title& title);

// The column menu page's autoplay switch: delay ms after each load of the page, its script hands
// the title's play command to the page's play() as a click on that title does. The demo and the
// end-to-end tests use it to start a movie without a hand on the mouse; the soak drives a player
// through hundreds of movies with it.
//   id       one title, or several joined by "/" ("M1001/M2001"), clicked in turn
//   every    0: one click per load; otherwise the next click every this many ms
//   purchase what the purchase page does by itself 1 s after its load, as a guest's click would:
//            nothing, confirm (pay, then confirm), cancel, or alternate (cancel the first page
//            served, confirm the next, and so on)
struct Autoplay {
    enum class Purchase { None, Confirm, Cancel, Alternate };
    std::string id;
    std::chrono::milliseconds delay{3000};
    std::chrono::milliseconds every{0};
    Purchase purchase = Purchase::None;

    std::vector<std::string> Titles() const;
};

// id and settings (delay=MS, 0 to 600000; every=MS, 0 or 500 to 600000; purchase=none|confirm|
// cancel|alternate). Throws std::invalid_argument for another key or a bad value; the titles
// are checked by WebDesk::SetAutoplay.
Autoplay MakeAutoplay(const std::string& id, const std::map<std::string, std::string>& settings);
// "ID[,delay=MS][,every=MS][,purchase=WHAT]", the command-line form.
Autoplay ParseAutoplay(const std::string& text);
// {"id":…,"delay":…}, with "every" and "purchase" when set; {} when off.
std::string AutoplayJson(const std::optional<Autoplay>& autoplay);

enum class MenuLayout {
    Strip,  // movie.do, the strip under the title picture
    Column, // new_movie.do, the menu column
};

class WebDesk {
public:
    WebDesk(const Catalogue& catalogue, OrderBook& orders) : catalogue_(catalogue), orders_(orders) {}

    // Every title as an element whose id is the title's id; a click sets window.status to its
    // play command (after clearing it, so that a second click on the same title is reported).
    // The column page carries the autoplay script while the switch is on.
    Reply MenuPage(MenuLayout layout) const;
    // Switches autoplay on (std::invalid_argument for a title not in the catalogue) or off
    // (nullopt). Safe to call while pages are being served.
    void SetAutoplay(const std::optional<Autoplay>& autoplay);
    std::optional<Autoplay> CurrentAutoplay() const;
    // id_ban 21: the mini window's banner, 22: its poster; 404 otherwise.
    Reply RedirectPage(const Query& query) const;
    // IF_001: plain XML whose root's first child holds URL, the cartoon page's address. Any other
    // CMD gets a refusal without URL.
    Reply CartoonReply(const Query& query, const std::string& baseUrl) const;
    Reply CartoonPage() const;
    // The purchase page of a paid title (query NO_ROOM, CONTENT_ID, ID_MAC): shows the price and
    // places its window. Script functions and button ids a host can drive:
    //   pay() / button PAY: records the order (PlaceOrder) and shows the confirmation pane;
    //   confirmPurchase() / button SUCC (in the confirmation pane):
    //       window.status = "RESULT=SUCCEEDED|NO_ORDER=" + order number;
    //   cancelPurchase() / button CANCEL: window.status = "RESULT=CLOSE".
    // 404 for a title that is unknown or not paid, 400 for a query that is not UTF-8.
    Reply PurchasePage(const Query& query) const;
    // MVK_PURCHASE_ORDER.PHP, same query: records the purchase and answers the order number
    // as plain text; 404 and 400 as for the page.
    Reply PlaceOrder(const Query& query);

private:
    const Catalogue& catalogue_;
    // The autoplay switch's decision for one purchase page served, "" when it decides nothing.
    std::string AutoPurchaseScript() const;

    OrderBook& orders_;
    mutable std::mutex autoplayMutex_;
    std::optional<Autoplay> autoplay_;
    mutable unsigned purchasePages_ = 0; // under autoplayMutex_: pages served, for "alternate"
};

} // namespace lodgeview::devserver
