/*
 * Renders the web desk's pages: menu pages that list the catalogue and pass play commands to the
 * player through window.status, banner and cartoon pages, the paid purchase page with its order
 * endpoint, and the autoplay switch that adds scripts to click titles and answer purchases. An
 * autoplay setting is parsed from an id and settings, checked against the catalogue in SetAutoplay
 * and read under autoplayMutex_ by MenuPage and AutoPurchaseScript, since control requests can
 * change it while pages are built. PurchasePage and PlaceOrder share ReadPurchaseQuery, so both
 * refuse the same queries; the purchase page's script fetches the order address and reports the
 * outcome through window.status.
 */
#include "devserver/WebDesk.h"

#include "devserver/RequestLog.h"
#include "devserver/Settings.h"
#include "platform/CodePage.h"
#include "player/service/ServiceWire.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <variant>

namespace lodgeview::devserver {
namespace {

// Names of the play command's fields; the player skips them by length alone.
constexpr char kIdName[] = "CONTENT_IDX=";
constexpr char kRatingName[] = "GRADE=";
constexpr char kPreviewName[] = "PREVIEW=";
constexpr char kPreviewLengthName[] = "PREVIEW_LIMIT=";
// The lengths are pinned because the player skips each field name by its length, so a renamed
// field has to keep that length.
static_assert(sizeof kIdName - 1 == 12 && sizeof kRatingName - 1 == 6 && sizeof kPreviewName - 1 == 8 &&
              sizeof kPreviewLengthName - 1 == 14);

// All five characters are escaped, so the result fits element text and both single- and
// double-quoted attribute values; every other byte, UTF-8 included, passes unchanged.
std::string HtmlEscape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// 3000 -> "3,000원"
std::string Won(long amount)
{
    // Commas go in every three digits from the right: "1234567" becomes "1234,567" at position 4,
    // then "1,234,567" at position 1; 0 gives "0원".
    std::string digits = std::to_string(amount);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits + "원";
}

std::string Document(const std::string& title, const std::string& style, const std::string& script, const std::string& body)
{
    // Only the title is escaped here; style, script and body go in as given, so callers escape
    // their own text. The script element is left out when the script is empty.
    return "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title>\n<style>\nbody{margin:0;background:#37363a;color:#f0f0f0;font-family:'NanumGothic',sans-serif;"
           "font-size:13px}\n" +
           style + "</style>\n" + (script.empty() ? "" : "<script>\n" + script + "</script>\n") + "</head>\n<body>\n" + body +
           "</body></html>\n";
}

std::string Badges(const Title& title)
{
    // Paid titles show their price and others a free badge; the adult badge follows IsAdult, and
    // the preview badge appears only when preview is exactly "Y".
    std::string badges = "<span class=\"badge\">" + (title.IsPaid() ? Won(title.price) : std::string("무료")) + "</span>";
    if (title.IsAdult())
        badges += "<span class=\"badge adult\">19</span>";
    if (title.preview == "Y")
        badges += "<span class=\"badge\">예고편</span>";
    return badges;
}

// The purchase query's values and the paid title it names.
struct PurchaseQuery {
    std::string room, contentId, mac;
    const Title* title = nullptr;
};

// The query, or the reply that refuses it: values that are not UTF-8 text, or no paid title.
std::variant<PurchaseQuery, Reply> ReadPurchaseQuery(const Query& query, const Catalogue& catalogue)
{
    PurchaseQuery q{QueryValue(query, "NO_ROOM"), QueryValue(query, "CONTENT_ID"), QueryValue(query, "ID_MAC")};
    // The UTF-8 check comes before the lookup, so bad text gets 400 even when it would also name
    // no title.
    if (!IsValidUtf8(q.room) || !IsValidUtf8(q.contentId) || !IsValidUtf8(q.mac))
        return TextReply(400, "query values must be UTF-8 text");
    q.title = catalogue.Find(q.contentId);
    // Free titles are refused like unknown ones, with 404.
    if (!q.title || !q.title->IsPaid())
        return TextReply(404, "no paid title " + q.contentId);
    return q;
}

// The order must match Autoplay::Purchase: MakeAutoplay casts an index of this array to the enum
// and AutoplayJson indexes the array with it.
constexpr const char* kPurchaseNames[] = {"none", "confirm", "cancel", "alternate"};

// The page script that clicks the titles in turn, delay ms after the page's load and then every
// autoplay.every ms (once when 0).
std::string AutoplayScript(const std::vector<const Title*>& titles, const Autoplay& autoplay)
{
    std::string commands, names;
    for (const Title* title : titles) {
        // Each command goes in as a JSON string so it is a valid script literal; the ids only go
        // into the script's first comment line.
        commands += (commands.empty() ? "" : ", ") + JsonString(PlayCommand(*title));
        names += (names.empty() ? "" : ", ") + title->id;
    }
    // The every value also serves as the script's condition: with 2000 the page clicks after
    // delay, then calls setInterval(click, 2000); with 0 it clicks once. next wraps, so the titles
    // repeat in turn.
    const std::string every = std::to_string(autoplay.every.count());
    return "// Autoplay switch of the substitute server: clicks on " + names +
           (autoplay.every.count() ? ", in turn every " + every + " ms.\n" : ", once.\n") +
           "window.addEventListener(\"load\", function () {\n"
           "  var commands = [" +
           commands +
           "], next = 0;\n"
           "  function click() { play(commands[next]); next = (next + 1) % commands.length; }\n"
           "  setTimeout(function () { click(); if (" +
           every + ") setInterval(click, " + every + "); }, " + std::to_string(autoplay.delay.count()) +
           ");\n"
           "});\n";
}

// The purchase page's script for a guest's decision made 1 s after its load.
std::string PurchaseScript(bool confirm)
{
    // Cancel: cancelPurchase 1 s after load. Confirm: pay after 1 s, then a 100 ms poll until the
    // confirm panel, which a successful order fetch reveals, is shown; after a failed fetch the
    // panel stays hidden and the poll keeps running.
    if (!confirm)
        return "window.addEventListener(\"load\", function () { setTimeout(cancelPurchase, 1000); });\n";
    return "window.addEventListener(\"load\", function () {\n"
           "  setTimeout(pay, 1000);\n"
           "  var watch = setInterval(function () {\n"
           "    if (!document.getElementById(\"confirm\").hidden) { clearInterval(watch); confirmPurchase(); }\n"
           "  }, 100);\n"
           "});\n";
}

} // namespace

std::vector<std::string> Autoplay::Titles() const
{
    std::vector<std::string> titles;
    std::size_t begin = 0;
    // Splits the id on '/': "A/B/C" gives A, B and C, an id without a slash gives itself, and
    // "A//B" yields an empty middle id that SetAutoplay then looks up like any other.
    for (std::size_t slash; (slash = id.find('/', begin)) != std::string::npos; begin = slash + 1)
        titles.push_back(id.substr(begin, slash - begin));
    titles.push_back(id.substr(begin));
    return titles;
}

Autoplay MakeAutoplay(const std::string& id, const std::map<std::string, std::string>& settings)
{
    Autoplay autoplay{id};
    for (const auto& [key, value] : settings) {
        if (key == "delay") {
            // Both times are whole milliseconds from 0 to 600000.
            autoplay.delay = std::chrono::milliseconds(WholeSetting(key, value, 0, 600000));
        } else if (key == "every") {
            autoplay.every = std::chrono::milliseconds(WholeSetting(key, value, 0, 600000));
            // 0 means click once; anything from 1 to 499, e.g. 300, is refused.
            if (autoplay.every.count() && autoplay.every.count() < 500)
                throw std::invalid_argument("every must be 0 or at least 500 ms: \"" + value + "\"");
        } else if (key == "purchase") {
            const auto* name = std::find(std::begin(kPurchaseNames), std::end(kPurchaseNames), value);
            if (name == std::end(kPurchaseNames))
                throw std::invalid_argument("purchase is none, confirm, cancel or alternate: \"" + value + "\"");
            // The position in kPurchaseNames becomes the enum value: "alternate" gives 3.
            autoplay.purchase = static_cast<Autoplay::Purchase>(name - std::begin(kPurchaseNames));
        } else {
            // The messages thrown here reach Control's 400 reply.
            throw std::invalid_argument("autoplay takes no setting \"" + key + "\"");
        }
    }
    return autoplay;
}

Autoplay ParseAutoplay(const std::string& text)
{
    const NamedSettings named = ParseNamedSettings(text);
    return MakeAutoplay(named.name, named.settings);
}

std::string AutoplayJson(const std::optional<Autoplay>& autoplay)
{
    // No switch gives "{}"; every and purchase are written only when set, e.g.
    // {"id":"A/B","delay":0,"every":2000,"purchase":"confirm"}.
    if (!autoplay)
        return "{}";
    std::string json = "{\"id\":" + JsonString(autoplay->id) + ",\"delay\":" + std::to_string(autoplay->delay.count());
    if (autoplay->every.count())
        json += ",\"every\":" + std::to_string(autoplay->every.count());
    if (autoplay->purchase != Autoplay::Purchase::None)
        json += ",\"purchase\":\"" + std::string(kPurchaseNames[static_cast<int>(autoplay->purchase)]) + "\"";
    return json + "}";
}

std::string PlayCommand(const Title& title)
{
    // The fields follow one another in a fixed order, joined by '|', and the values are appended
    // as they are.
    return std::string("TAVIRA_VIDEO=") + kIdName + title.id + "|" + kRatingName + title.rating + "|" + kPreviewName +
           title.preview + "|" + kPreviewLengthName + title.previewMs;
}

Reply WebDesk::MenuPage(MenuLayout layout) const
{
    // Strip scrolls sideways with fixed-size tiles; column stacks them. Only the column layout
    // receives the autoplay script.
    const bool strip = layout == MenuLayout::Strip;
    std::string items;
    for (const Title& title : catalogue_.titles) {
        // The play command sits escaped in a data attribute, and the click handler hands the
        // attribute's value to play.
        items += "<div class=\"title\" id=\"" + HtmlEscape(title.id) + "\" data-command=\"" + HtmlEscape(PlayCommand(title)) +
                 "\" onclick=\"play(this.dataset.command)\"><div class=\"name\">" + HtmlEscape(title.name) + "</div><div>" +
                 Badges(title) + "</div></div>\n";
    }
    const std::string style =
        std::string(".titles{display:flex;gap:6px;padding:6px;") +
        (strip ? "flex-direction:row;overflow-x:auto}\n.title{flex:0 0 120px;height:140px}\n"
               : "flex-direction:column}\n.title{min-height:44px}\n") +
        ".title{background:#4a494e;border-radius:4px;padding:8px;box-sizing:border-box;cursor:pointer}\n"
        ".title:hover{background:#5e5d63}\n.name{font-weight:bold;margin-bottom:6px}\n"
        ".badge{display:inline-block;background:#2b2a2e;border-radius:3px;padding:1px 5px;margin-right:4px}\n"
        ".adult{background:#b3261e}\n";
    std::string script = "// The player reads its play command from the status text. Clearing it first makes a\n"
                         "// second click on the same title a change the browser reports again.\n"
                         "function play(command) { window.status = \"\"; window.status = command; }\n";
    // The copy taken under the lock gives the page one consistent setting even if the switch
    // changes meanwhile.
    if (const std::optional<Autoplay> autoplay = CurrentAutoplay(); autoplay && !strip) {
        std::vector<const Title*> titles;
        for (const std::string& id : autoplay->Titles())
            titles.push_back(catalogue_.Find(id));
        script += AutoplayScript(titles, *autoplay);
    }
    return PageReply(Document(strip ? "새 영화" : "영화 목록", style, script, "<div class=\"titles\">\n" + items + "</div>\n"));
}

void WebDesk::SetAutoplay(const std::optional<Autoplay>& autoplay)
{
    // Every id is checked before the lock is taken, so a throw leaves the current setting
    // unchanged; nullopt checks nothing and clears the switch.
    for (const std::string& id : autoplay ? autoplay->Titles() : std::vector<std::string>{}) {
        if (!catalogue_.Find(id))
            throw std::invalid_argument("autoplay: no title \"" + id + "\" in the catalogue");
    }
    std::lock_guard<std::mutex> lock(autoplayMutex_);
    autoplay_ = autoplay;
}

std::optional<Autoplay> WebDesk::CurrentAutoplay() const
{
    std::lock_guard<std::mutex> lock(autoplayMutex_);
    return autoplay_;
}

Reply WebDesk::RedirectPage(const Query& query) const
{
    const std::string banner = QueryValue(query, "id_ban");
    const std::string site = HtmlEscape(catalogue_.site);
    // id_ban 21 is the banner strip and 22 lists at most the first four titles; any other value is
    // 404.
    if (banner == "21") {
        return PageReply(Document("배너",
                                  ".banner{height:59px;display:flex;align-items:center;justify-content:center;"
                                  "font-size:15px;font-weight:bold;background:#26466d}\n",
                                  "", "<div class=\"banner\">" + site + " 영화 서비스</div>\n"));
    }
    if (banner == "22") {
        std::string list;
        for (std::size_t i = 0; i < catalogue_.titles.size() && i < 4; ++i)
            list += "<li>" + HtmlEscape(catalogue_.titles[i].name) + "</li>";
        return PageReply(Document("추천 영화", "h1{font-size:14px;margin:6px 8px}\nul{margin:0;padding-left:24px}\n", "",
                                  "<h1>오늘의 추천</h1><ul>" + list + "</ul>\n"));
    }
    return TextReply(404, "no banner " + banner);
}

Reply WebDesk::CartoonReply(const Query& query, const std::string& baseUrl) const
{
    Reply reply;
    reply.kind = ReplyKind::Xml;
    reply.contentType = "text/xml; charset=UTF-8";
    // Only IF_001 is answered, with the cartoon page's address built on baseUrl; any other command
    // gets the E100 refusal document.
    if (QueryValue(query, "CMD") == "IF_001")
        reply.text = ResultDocument().Add("URL", baseUrl + "/ZUVU_MS/cartoon_view.do").Text();
    else
        reply.text = ResultDocument::Refusal("E100", "unknown command");
    return reply;
}

Reply WebDesk::CartoonPage() const
{
    std::string shelf;
    // The shelf is fixed text, so unlike the site name it is not escaped.
    for (const char* book : {"고양이 탐정 1권", "고양이 탐정 2권", "우주 택배 1권", "바다 마을 이야기"})
        shelf += "<li>" + std::string(book) + "</li>";
    return PageReply(Document("만화", "h1{font-size:18px;margin:12px}\nul{font-size:15px}\n", "",
                              "<h1>" + HtmlEscape(catalogue_.site) + " 만화방</h1><ul>" + shelf + "</ul>\n"));
}

Reply WebDesk::PurchasePage(const Query& query) const
{
    const auto read = ReadPurchaseQuery(query, catalogue_);
    if (const Reply* refusal = std::get_if<Reply>(&read))
        return *refusal;
    const PurchaseQuery* q = &std::get<PurchaseQuery>(read);
    const Title* title = q->title;

    const std::string width = std::to_string(kPurchaseWindowWidth), height = std::to_string(kPurchaseWindowHeight);
    // Relative to the purchase page's folder; each value is URL-encoded so PlaceOrder reads back
    // the same query.
    const std::string orderAddress = "MVK_PURCHASE_ORDER.PHP?NO_ROOM=" + UrlEncode(q->room) +
                                     "&CONTENT_ID=" + UrlEncode(q->contentId) + "&ID_MAC=" + UrlEncode(q->mac);
    const std::string style = "body{background:#1f1e22;padding-top:50px;width:" + width +
                              "px;text-align:center}\n"
                              "h1{font-size:17px;margin:8px}\n.price{font-size:22px;color:#ffd54a;margin:6px}\n"
                              "button{font-size:14px;padding:6px 18px;margin:6px}\n.error{color:#ff8a80}\n";
    // pay disables its button and fetches the order; on success it shows the number and swaps to
    // the confirm panel, on failure it shows the error and re-enables the button. The load handler
    // centres the window: with a width of 400 on a 1920-pixel screen, x is 760.
    const std::string script =
        "var orderAddress = " + JsonString(orderAddress) +
        ";\n"
        "var order = \"\";\n"
        "function report(text) { window.status = text; }\n"
        "function pay() {\n"
        "  document.getElementById(\"PAY\").disabled = true;\n"
        "  fetch(orderAddress).then(function (r) { if (!r.ok) throw new Error(r.status); return r.text(); })\n"
        "    .then(function (number) {\n"
        "      order = number;\n"
        "      document.getElementById(\"ORDER\").textContent = number;\n"
        "      document.getElementById(\"offer\").hidden = true;\n"
        "      document.getElementById(\"confirm\").hidden = false;\n"
        "    })\n"
        "    .catch(function () {\n"
        "      document.getElementById(\"failed\").hidden = false;\n"
        "      document.getElementById(\"PAY\").disabled = false;\n"
        "    });\n"
        "}\n"
        "function confirmPurchase() { report(\"RESULT=SUCCEEDED|NO_ORDER=\" + order); }\n"
        "function cancelPurchase() { report(\"RESULT=CLOSE\"); }\n"
        "// The payment dialog starts off-screen at size zero; the page brings it into view.\n"
        "window.addEventListener(\"load\", function () {\n"
        "  window.moveTo(Math.max(0, Math.round((screen.availWidth - " +
        width +
        ") / 2)),\n"
        "                Math.max(0, Math.round((screen.availHeight - " +
        height +
        ") / 2)));\n"
        "  window.resizeTo(" +
        width + ", " + height +
        ");\n"
        "});\n" +
        AutoPurchaseScript();
    const std::string body =
        "<div id=\"offer\"><h1>" + HtmlEscape(title->name) + "</h1><div class=\"price\">" + Won(title->price) + "</div><p>객실 " +
        HtmlEscape(q->room) +
        " · 휴대폰 결제</p>"
        "<button id=\"PAY\" onclick=\"pay()\">결제</button><button id=\"CANCEL\" onclick=\"cancelPurchase()\">취소</button>"
        "<p id=\"failed\" class=\"error\" hidden>결제하지 못했습니다. 다시 시도해 주세요.</p></div>\n"
        "<div id=\"confirm\" hidden><h1>결제가 완료되었습니다</h1><p>주문번호 <span id=\"ORDER\"></span></p>"
        "<button id=\"SUCC\" onclick=\"confirmPurchase()\">확인</button></div>\n";
    return PageReply(Document("유료 영화 결제", style, script, body));
}

std::string WebDesk::AutoPurchaseScript() const
{
    // The counter is read and advanced under the same lock as the setting, and it advances for any
    // purchase setting but None.
    std::lock_guard<std::mutex> lock(autoplayMutex_);
    if (!autoplay_ || autoplay_->purchase == Autoplay::Purchase::None)
        return "";
    // Alternate cancels on the first purchase page and confirms on the second, and so on; changing
    // the switch does not reset the counter.
    const bool alternateConfirms = purchasePages_++ % 2 == 1;
    switch (autoplay_->purchase) {
    case Autoplay::Purchase::Confirm:
        return PurchaseScript(true);
    case Autoplay::Purchase::Cancel:
        return PurchaseScript(false);
    default:
        return PurchaseScript(alternateConfirms);
    }
}

Reply WebDesk::PlaceOrder(const Query& query)
{
    const auto read = ReadPurchaseQuery(query, catalogue_);
    if (const Reply* refusal = std::get_if<Reply>(&read))
        return *refusal;
    const PurchaseQuery& q = std::get<PurchaseQuery>(read);
    // Whatever Place returns becomes the 200 body, which the purchase page's script shows as the
    // order number and reports on confirmation.
    return TextReply(200, orders_.Place(q.mac, q.title->id));
}

} // namespace lodgeview::devserver
