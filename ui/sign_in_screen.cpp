/*
 * Draws the account screen each frame and turns clicks into an AccountFrame: whether to stay,
 * leave or quit, plus a request for the caller to send. DrawSignInScreen picks a view from the
 * client's state and hands the frame to one view function. While a request is in flight, it keeps
 * the view that the request was made from. Each view reads and edits the shared AccountForm.
 * shownView records the view chosen while idle and is reset to -1 whenever the screen is left. At
 * startup, BACK reads QUIT, and a disabled or signed-in client passes straight through.
 */
#include "ui/sign_in_screen.h"

#include <cstdio>
#include <string>
#include <vector>

#include "online/account_client.h"
#include "ui/menu_palette.h"
#include "ui/ui_context.h"
#include "ui/text_fit.h"

namespace menu {

namespace {

constexpr float kPanelWidth = 460.0f;
constexpr float kFieldWidth = 412.0f;
constexpr float kFieldHeight = 40.0f;
constexpr float kTextScale = 2.0f;
constexpr uint32_t kFieldLabel = 0xffa8968c;
constexpr uint32_t kFirstForm = 4120;  // the views as forms, clear of the widget ids
constexpr float kMessageScale = 1.5f;
constexpr float kMessageLinePitch = 18.0f;

// Only one view is drawn in a frame, so the views reuse the same ids for their main, switch and
// back buttons.
enum WidgetId : uint32_t {
    kLoginField = 4100,
    kPasswordField = 4101,
    kEmailField = 4102,
    kUsernameField = 4103,
    kScreenNameField = 4104,
    kCodeField = 4105,
    kPrimaryButton = 4106,
    kSwitchButton = 4107,
    kBrowserButton = 4108,
    kBackButton = 4109,
    kForgotButton = 4110,
    kResendButton = 4111,
    kSignOutButton = 4112,
};

// Gates CREATE ACCOUNT and FORGOT PASSWORD. It only checks that an '@' appears somewhere in the
// text.
bool HasAtSign(const std::string& text) { return text.find('@') != std::string::npos; }

// Built once per frame in DrawSignInScreen and passed unchanged to every view.
struct Layout {
    float cx = 0.0f, cy = 0.0f;  // the window's centre
    float fx = 0.0f;             // fields' and wide buttons' left edge
    bool atStartup = false;
    const char* backLabel = "BACK";
};

// `top` is measured from the window's centre: top -90 with height 180 gives a panel centred on it.
void Panel(ui::Context& ctx, const Layout& at, float top, float height)
{
    ctx.Panel(at.cx - kPanelWidth / 2.0f, at.cy + top, kPanelWidth, height);
}

// A sentence centred in the panel at scale 1.5, smaller when it is wider than the fields, and on two
// lines about the same place when even the smallest letters do not fit one.
void PanelSentence(ui::Context& ctx, float cx, float y, const char* text, uint32_t colour)
{
    const float scale = FitScale(text, kMessageScale, kFieldWidth, 1.0f);
    const std::vector<std::string> lines = WrapText(text, scale, kFieldWidth);
    // A line is 8 pixels per unit of scale plus a 2-pixel gap, so lines at scale 1.5 are 14 apart.
    const float pitch = 8.0f * scale + 2.0f;
    // The first line starts half the extra lines' height above y, so the block stays centred
    // there. Two lines at scale 1.5 start 7 above y.
    float lineY = y - float(lines.size() > 1 ? lines.size() - 1 : 0) * pitch / 2.0f;
    for (const std::string& line : lines) {
        ctx.LabelCentered(cx, lineY, line.c_str(), scale, colour);
        lineY += pitch;
    }
}

// Fixes the height to the fields' height and the text to scale 2, so the view buttons line up with
// the fields.
bool Button(ui::Context& ctx, uint32_t id, float x, float y, float w, const char* label, bool enabled,
            uint32_t fill = kStandardFill)
{
    return ctx.Button(id, x, y, w, kFieldHeight, label, enabled, fill, kTextScale);
}

// The views treat a true result as a submit, alongside the primary button.
bool Field(ui::Context& ctx, const Layout& at, uint32_t id, float y, std::string& value, const char* placeholder,
           bool masked, int32_t maxLength)
{
    return ctx.TextField(id, at.fx, y, kFieldWidth, kFieldHeight, value, placeholder, masked, maxLength);
}

// Where BACK leads: kAccountQuit when the screen was opened at startup, kAccountLeave otherwise.
// `request` lets the same click also send a request, such as calling off a browser sign-in.
AccountFrame Leave(AccountForm& form, const Layout& at, int32_t request = kRequestNone)
{
    ClearAccountForm(form);
    return {at.atStartup ? kAccountQuit : kAccountLeave, request};
}

// Only reached off startup, because DrawSignInScreen leaves at once there. BACK is the only way
// out.
AccountFrame DrawUnavailable(ui::Context& ctx, const Layout& at)
{
    Panel(ctx, at, -90.0f, 180.0f);
    ctx.LabelCentered(at.cx, at.cy - 60.0f, "ACCOUNTS UNAVAILABLE", 2.0f, kWhite);
    PanelSentence(ctx, at.cx, at.cy - 20.0f, "This build has no account server configured.", kGrey);
    PanelSentence(ctx, at.cx, at.cy + 2.0f, "You can still play offline and on direct connections.", kGrey);
    const bool back = ctx.Button(kBackButton, at.cx - 80.0f, at.cy + 35.0f, 160.0f, 40.0f, "BACK", true,
                                 kStandardFill, kTextScale);
    return {back ? kAccountLeave : kAccountStay, kRequestNone};
}

// Signed in: the account, CONTINUE and SIGN OUT, and, when the session could not be kept on this
// computer, that sentence in lines that fit the panel, which grows to hold them. While a sign-out
// waits for the service the panel says so.
AccountFrame DrawSignedIn(ui::Context& ctx, const net::AccountClient& client, AccountForm& form, const Layout& at,
                          bool busy)
{
    const float cx = at.cx;
    // client.signingOut counts only while a request is in flight; otherwise the usual signed-in
    // panel shows.
    const bool signingOut = busy && client.signingOut;
    std::vector<std::string> warning;
    // The not-saved sentence is hidden during a sign-out, so that panel stays at its base size.
    if (!signingOut && client.sessionNotSaved) {
        warning = menu::WrapText(client.message, kMessageScale, kFieldWidth);
    }
    // The account's line under the balance: an e-mail address smaller when long, and in lines that
    // fit the fields' width when even the smallest letters do not; the panel grows by those lines.
    const std::string accountLine = signingOut                  ? std::string("Telling the account server...")
                                    : client.account.linkedGoogle ? std::string("signed in with Google")
                                                                  : client.account.email;
    const float accountScale = FitScale(accountLine.c_str(), 1.5f, kFieldWidth, 1.0f);
    const std::vector<std::string> accountLines = WrapText(accountLine, accountScale, kFieldWidth);
    const float accountPitch = 8.0f * accountScale + 2.0f;
    // One pitch for each account line beyond the first: two lines at scale 1 (pitch 10) add 10.
    const float accountExtra = accountLines.size() > 1 ? float(accountLines.size() - 1) * accountPitch : 0.0f;
    // The warning adds 18 per line plus an 8-pixel gap. Two warning lines with one account line
    // make extra 44 and a panel 304 tall.
    const float extra =
        accountExtra + (warning.empty() ? 0.0f : float(warning.size()) * kMessageLinePitch + 8.0f);
    const float height = 260.0f + extra;
    // The panel grows up and down alike, staying centred on the window.
    const float top = at.cy - height / 2.0f;
    ctx.Panel(cx - kPanelWidth / 2.0f, top, kPanelWidth, height);
    ctx.LabelCentered(cx, top + 26.0f, signingOut ? "SIGNING OUT" : "SIGNED IN", 2.0f, signingOut ? kAmber : kGreen);
    // The screen name smaller when long, on the same middle line.
    const FittedLine name = FitLine(client.account.screenName, 3.0f, kFieldWidth, 1.5f);
    // Text is 8 pixels per unit of scale, so moving down 4 per unit below 3 keeps the middle
    // fixed. At scale 1.5 the name drops 6.
    ctx.LabelCentered(cx, top + 66.0f + 4.0f * (3.0f - name.scale), name.text.c_str(), name.scale, kWhite);
    if (signingOut) {
        ctx.LabelCentered(cx, top + 108.0f, "Forgotten on this computer.", 1.5f, kGrey);
    } else {
        char line[64];
        // snprintf truncates to the 64-byte buffer.
        std::snprintf(line, sizeof line, "%d bux    %d elo", client.account.bux, client.account.elo);
        ctx.LabelCentered(cx, top + 108.0f, line, 1.5f, kGrey);
    }
    for (size_t i = 0; i < accountLines.size(); ++i) {
        // The same centring about scale 1.5 as for the name, then one pitch per further line.
        ctx.LabelCentered(cx, top + 130.0f + 4.0f * (1.5f - accountScale) + float(i) * accountPitch,
                          accountLines[i].c_str(), accountScale, kGrey);
    }
    for (size_t i = 0; i < warning.size(); ++i) {
        // The warning starts below any extra account lines, which is why accountExtra is added.
        ctx.LabelCentered(cx, top + 156.0f + accountExtra + float(i) * kMessageLinePitch, warning[i].c_str(),
                          kMessageScale, kAmber);
    }
    // Both buttons move down by the whole extra height and are disabled while any request is in
    // flight.
    if (Button(ctx, kPrimaryButton, at.fx, top + 165.0f + extra, kFieldWidth, "CONTINUE", !busy)) {
        ClearAccountForm(form);
        return {kAccountLeave, kRequestNone};
    }
    // SIGN OUT keeps the screen open. The next busy frames land here again with signingOut set.
    if (Button(ctx, kSignOutButton, at.fx, top + 217.0f + extra, kFieldWidth, signingOut ? "SIGNING OUT..." : "SIGN OUT",
               !busy, kRed)) {
        ClearAccountForm(form);
        return {kAccountStay, kRequestSignOut};
    }
    // Nothing was clicked: the default frame.
    return {};
}

AccountFrame DrawScreenNameView(ui::Context& ctx, const net::AccountClient& client, AccountForm& form,
                                const Layout& at, bool busy)
{
    const float cx = at.cx, cy = at.cy;
    Panel(ctx, at, -155.0f, 310.0f);
    ctx.LabelCentered(cx, cy - 129.0f, "PICK A SCREEN NAME", 2.0f, kWhite);
    PanelSentence(ctx, cx, cy - 99.0f, "This is the name other players see. It cannot be changed.", kGrey);
    DrawFieldLabel(ctx, at.fx, cy - 63.0f, "SCREEN NAME");
    const bool enter = Field(ctx, at, kScreenNameField, cy - 45.0f, form.screenName, "3-24 characters", false, 24);
    DrawAccountMessage(ctx, cx, cy + 7.0f, client);
    // Only the lower bound is checked here; the field's 24-character limit holds the upper one.
    const bool valid = !busy && form.screenName.size() >= 3;
    AccountFrame frame;
    // A click or a submit from the field both send the claim. The frame still stays on this
    // screen.
    if (Button(ctx, kPrimaryButton, at.fx, cy + 35.0f, kFieldWidth, "CLAIM IT", valid) || (enter && valid)) {
        frame.request = kRequestClaimScreenName;
    }
    // BACK is checked last, and its returned frame replaces any request set above.
    if (Button(ctx, kBackButton, at.fx, cy + 87.0f, kFieldWidth, at.backLabel, !busy)) return Leave(form, at);
    return frame;
}

AccountFrame DrawCodeView(ui::Context& ctx, const net::AccountClient& client, AccountForm& form, const Layout& at,
                          bool busy)
{
    const float cx = at.cx, cy = at.cy;
    Panel(ctx, at, -160.0f, 320.0f);
    ctx.LabelCentered(cx, cy - 134.0f, "CHECK YOUR EMAIL", 2.0f, kWhite);
    ctx.LabelCentered(cx, cy - 104.0f, "We sent you a ten-character code.", 1.5f, kGrey);
    PanelSentence(ctx, cx, cy - 82.0f, "Type it in below -- capitals and dashes do not matter.", kGrey);
    DrawFieldLabel(ctx, at.fx, cy - 48.0f, "CODE");
    // The service ignores capitals and dashes, so the code goes as typed.
    const bool enter = Field(ctx, at, kCodeField, cy - 30.0f, form.code, "XXXXX-XXXXX", false, 16);
    DrawAccountMessage(ctx, cx, cy + 22.0f, client);
    // At least 10 characters. The 16-character limit leaves room for dashes typed with the code.
    const bool valid = !busy && form.code.size() >= 10;
    AccountFrame frame;
    if (Button(ctx, kPrimaryButton, at.fx, cy + 46.0f, kFieldWidth, "CONFIRM", valid) || (enter && valid)) {
        frame.request = kRequestVerifyCode;
    }
    // RESEND only sets a request; the view stays. RESEND and BACK sit side by side at half width.
    if (Button(ctx, kResendButton, at.fx, cy + 98.0f, 200.0f, "RESEND", !busy)) frame.request = kRequestResendCode;
    if (Button(ctx, kBackButton, cx + 6.0f, cy + 98.0f, 200.0f, at.backLabel, !busy)) return Leave(form, at);
    return frame;
}

AccountFrame DrawCreateView(ui::Context& ctx, const net::AccountClient& client, AccountForm& form, const Layout& at,
                            bool busy)
{
    const float cx = at.cx, cy = at.cy;
    Panel(ctx, at, -270.0f, 540.0f);
    ctx.LabelCentered(cx, cy - 244.0f, "CREATE AN ACCOUNT", 2.0f, kWhite);
    DrawFieldLabel(ctx, at.fx, cy - 208.0f, "EMAIL");
    Field(ctx, at, kEmailField, cy - 190.0f, form.email, "you@example.com", false, 120);
    DrawFieldLabel(ctx, at.fx, cy - 132.0f, "USERNAME  (you sign in with this)");
    Field(ctx, at, kUsernameField, cy - 114.0f, form.username, "letters, numbers, underscores", false, 32);
    DrawFieldLabel(ctx, at.fx, cy - 56.0f, "SCREEN NAME  (other players see this)");
    Field(ctx, at, kScreenNameField, cy - 38.0f, form.screenName, "3-24 characters", false, 24);
    DrawFieldLabel(ctx, at.fx, cy + 20.0f, "PASSWORD");
    // Only the password field's submit counts; the other fields return theirs unused.
    const bool enter =
        Field(ctx, at, kPasswordField, cy + 38.0f, form.password, "at least 10 characters", true, 128);
    DrawAccountMessage(ctx, cx, cy + 132.0f, client);

    // Every rule must hold. For example, a nine-character password keeps CREATE ACCOUNT disabled
    // whatever the other fields hold.
    const bool valid = !busy && HasAtSign(form.email) && form.username.size() >= 3 && form.screenName.size() >= 3 &&
                       form.password.size() >= 10;
    AccountFrame frame;
    if (Button(ctx, kPrimaryButton, at.fx, cy + 154.0f, kFieldWidth, busy ? "CREATING..." : "CREATE ACCOUNT", valid) ||
        (enter && valid)) {
        frame.request = kRequestRegister;
    }
    // Changing createMode also changes the form id chosen in DrawSignInScreen, so the other mode
    // opens as a fresh form.
    if (Button(ctx, kSwitchButton, at.fx, cy + 206.0f, 200.0f, "SIGN IN", !busy)) {
        form.createMode = false;
        ClearAccountForm(form);
    }
    if (Button(ctx, kBackButton, cx + 6.0f, cy + 206.0f, 200.0f, at.backLabel, !busy)) return Leave(form, at);
    return frame;
}

AccountFrame DrawSignInView(ui::Context& ctx, const net::AccountClient& client, AccountForm& form, const Layout& at,
                            bool busy)
{
    const float cx = at.cx, cy = at.cy;
    Panel(ctx, at, -225.0f, 450.0f);
    ctx.LabelCentered(cx, cy - 199.0f, "SIGN IN", 2.0f, kWhite);
    DrawFieldLabel(ctx, at.fx, cy - 163.0f, "USERNAME OR EMAIL");
    Field(ctx, at, kLoginField, cy - 145.0f, form.login, nullptr, false, 120);
    DrawFieldLabel(ctx, at.fx, cy - 87.0f, "PASSWORD");
    const bool enter = Field(ctx, at, kPasswordField, cy - 69.0f, form.password, nullptr, true, 128);
    DrawAccountMessage(ctx, cx, cy - 17.0f, client);

    const bool canSignIn = !busy && !form.login.empty() && !form.password.empty();
    AccountFrame frame;
    if (Button(ctx, kPrimaryButton, at.fx, cy + 5.0f, kFieldWidth, busy ? "SIGNING IN..." : "SIGN IN", canSignIn) ||
        (enter && canSignIn)) {
        frame.request = kRequestLogin;
    }
    // Marks the wait as a browser one, so that BACK stays enabled while busy.
    if (Button(ctx, kBrowserButton, at.fx, cy + 57.0f, kFieldWidth,
               busy ? "WAITING FOR BROWSER..." : "SIGN IN WITH GOOGLE", !busy)) {
        frame.request = kRequestGoogleLogin;
        form.browserSignIn = true;
    }
    // A narrower button that shares the row with BACK: it spans cx-206 to cx+38, and BACK spans
    // cx+50 to cx+206.
    if (ctx.Button(kSwitchButton, at.fx, cy + 109.0f, 244.0f, kFieldHeight, "CREATE ACCOUNT", !busy, kStandardFill,
                   kTextScale)) {
        form.createMode = true;
        ClearAccountForm(form);
    }
    // A browser sign-in can wait for minutes; BACK stays live to call it off.
    const bool browserWait = busy && form.browserSignIn;
    if (ctx.Button(kBackButton, cx + 50.0f, cy + 109.0f, 156.0f, kFieldHeight, at.backLabel, !busy || browserWait,
                   kStandardFill, kTextScale)) {
        form.browserSignIn = false;
        // Leaving during a browser wait also asks the client to cancel it.
        return Leave(form, at, browserWait ? kRequestCancelGoogleLogin : kRequestNone);
    }
    // Enabled only when the login text holds an '@'.
    if (ctx.Button(kForgotButton, at.fx, cy + 161.0f, kFieldWidth, 28.0f, "FORGOT PASSWORD",
                   !busy && HasAtSign(form.login), kStandardFill, kTextScale)) {
        frame.request = kRequestForgotPassword;
    }
    return frame;
}

}  // namespace

// Shrinks from scale 1.5 toward 1.0 so that long labels stay within the field's width.
void DrawFieldLabel(ui::Context& ctx, float x, float y, const char* text)
{
    ctx.Label(x, y, text, FitScale(text, 1.5f, kFieldWidth, 1.0f), kFieldLabel);
}

// Green after a request that succeeded, red otherwise. Nothing is drawn when there is no message.
void DrawAccountMessage(ui::Context& ctx, float cx, float y, const net::AccountClient& client)
{
    if (!client.message.empty()) PanelSentence(ctx, cx, y, client.message.c_str(), client.lastOk ? kGreen : kRed);
}

AccountFrame DrawSignInScreen(ui::Context& ctx, const net::AccountClient& client, AccountForm& form, bool atStartup)
{
    Layout at;
    at.cx = float(ctx.batch.width) / 2.0f;
    at.cy = float(ctx.batch.height) / 2.0f;
    // 206 is half of the 412-pixel field width, so fields and wide buttons are centred.
    at.fx = at.cx - 206.0f;
    at.atStartup = atStartup;
    at.backLabel = atStartup ? "QUIT" : "BACK";

    ctx.DimScreen();
    if (!client.enabled) {
        // At startup a disabled client is skipped without drawing a panel. Only the screen dim has
        // been drawn.
        if (atStartup) return {kAccountLeave, kRequestNone};
        return DrawUnavailable(ctx, at);
    }

    const bool busy = client.state == net::AccountClient::Requesting;
    int32_t view = kViewForms;
    if (busy && client.signingOut) {
        // Wherever the sign-out was asked for (here or on the title), the panel says it is under way.
        view = kViewSignedIn;
    } else if (busy) {
        // The view the request was made from stays up until its answer is applied.
        if (form.shownView >= 0) view = form.shownView;
    } else {
        // Cleared whenever the client is idle, so a finished browser wait no longer keeps BACK
        // enabled.
        form.browserSignIn = false;
        switch (client.state) {
        case net::AccountClient::AwaitingCode:
            view = kViewCode;
            break;
        case net::AccountClient::NeedsScreenName:
            view = kViewScreenName;
            break;
        case net::AccountClient::SignedIn:
            view = kViewSignedIn;
            break;
        default:
            view = kViewForms;
            break;
        }
        // Only idle frames record the view, which is the one a later busy frame keeps.
        form.shownView = view;
    }

    // Each view is a form of its own: the first empty field of a view just opened takes the typing.
    ctx.BeginForm(kFirstForm + uint32_t(view) * 2u + (form.createMode ? 1u : 0u));
    // View v uses form kFirstForm + 2v in sign-in mode and kFirstForm + 2v + 1 in create mode.
    AccountFrame frame;
    switch (view) {
    case kViewSignedIn:
        // At startup a signed-in, idle client leaves at once without drawing the panel.
        if (atStartup && !busy) {
            ClearAccountForm(form);
            frame = {kAccountLeave, kRequestNone};
        } else {
            frame = DrawSignedIn(ctx, client, form, at, busy);
        }
        break;
    case kViewScreenName:
        frame = DrawScreenNameView(ctx, client, form, at, busy);
        break;
    case kViewCode:
        frame = DrawCodeView(ctx, client, form, at, busy);
        break;
    default:
        frame = form.createMode ? DrawCreateView(ctx, client, form, at, busy) : DrawSignInView(ctx, client, form, at, busy);
        break;
    }
    // Whoever opens the screen next starts from the client's own state.
    if (frame.result != kAccountStay) form.shownView = -1;
    return frame;
}

}  // namespace menu
