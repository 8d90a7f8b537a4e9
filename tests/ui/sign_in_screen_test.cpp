// The account screen: which view each account state shows, what each button asks of the client
// and when it may, the field limits, and what stays on screen while a request runs.
#include <string>

#include <gtest/gtest.h>

#include "online/account_client.h"
#include "screen_driver.h"
#include "support/ui_box_checks.h"
#include "ui/menu_palette.h"
#include "ui/sign_in_screen.h"

namespace signinscreentest {

using uitest::ScreenDriver;

// The window's centre and the fields' left edge in the driver's 1600 x 900 window.
constexpr float kCx = 800.0f;
// Panels are centred on this height: each test that checks a panel's top expects kCy - h / 2, so a
// 450-high SIGN IN panel starts at 225.
constexpr float kCy = 450.0f;
// Field rows below are given as offsets from kCy. Focus clicks 20 pixels in from (kFx, y), so the
// password field at kCy - 69 = 381 is clicked at (614, 401).
constexpr float kFx = kCx - 206.0f;

// Each test gets a fresh driver, client and form. The tests change the client's state and the form
// between frames and let the next frame react, as the running game would.
class SignInScreen : public ::testing::Test {
protected:
    ScreenDriver d;
    net::AccountClient client;  // never started: the screen only reads its fields here
    menu::AccountForm form;
    // When true, this is the screen opened at start-up. The tests show it then offers QUIT in
    // place of BACK, and leaves by itself when accounts are off or the client is already signed
    // in.
    bool atStartup = false;

    // The client is enabled so that most tests reach the account views; the first test turns it
    // off again.
    void SetUp() override { client.enabled = true; }

    // Returns a lambda rather than a frame result, so the driver can draw the screen as many times
    // as one simulated action needs. It reads the fixture's fields at each call, so edits made
    // between frames show on the next one.
    auto Draw()
    {
        return [this] { return menu::DrawSignInScreen(d.ctx, client, form, atStartup); };
    }

    // Draws one frame with no input and returns both parts of the frame: the result (stay, leave
    // or quit) and the request asked of the client.
    menu::AccountFrame Idle() { return d.Idle(Draw()); }
    // index picks which run of the label is clicked, for views where the title and a button share
    // the same text.
    menu::AccountFrame ClickText(const char* label, size_t index = 0) { return d.ClickText(label, Draw(), index); }
    // Clicks the field whose box starts at (kFx, y) to focus it.
    void Focus(float y) { d.Click(kFx + 20.0f, y + 20.0f, Draw()); }
    // Presses Enter in whichever field holds the focus; the tests check the request it yields.
    menu::AccountFrame PressEnter() { return d.PressKey(&ui::Input::enter, Draw()); }
};

// Without an account server the two entry points differ: at start-up the first frame leaves at
// once, and from the menu a short explanation panel with BACK is shown.
TEST_F(SignInScreen, WithoutAnAccountServerItIsSkippedAtStartUpAndExplainsItselfOtherwise)
{
    client.enabled = false;
    atStartup = true;
    EXPECT_EQ(Idle().result, menu::kAccountLeave);
    // No rectangle in the panel colour means the frame that left drew no panel at all.
    for (const uitest::SolidRect& rect : d.Rects()) EXPECT_NE(rect.colour, ui::kPanelFill);

    atStartup = false;
    EXPECT_EQ(Idle().result, menu::kAccountStay);
    EXPECT_TRUE(d.Has("ACCOUNTS UNAVAILABLE"));
    EXPECT_EQ(d.Panel().h, 180.0f);
    EXPECT_EQ(ClickText("BACK").result, menu::kAccountLeave);
}

// The form is cleared on the way out, so typed text does not outlive the screen.
TEST_F(SignInScreen, SignedInAtStartUpLeavesAtOnceWithTheFormCleared)
{
    client.state = net::AccountClient::SignedIn;
    atStartup = true;
    form.login = "ada";
    EXPECT_EQ(Idle().result, menu::kAccountLeave);
    EXPECT_TRUE(form.login.empty());
    for (const uitest::SolidRect& rect : d.Rects()) EXPECT_NE(rect.colour, ui::kPanelFill);
}

TEST_F(SignInScreen, SignedInSummaryShowsTheAccountAndOffersContinueAndSignOut)
{
    client.state = net::AccountClient::SignedIn;
    client.account.screenName = "Ada";
    client.account.email = "ada@example.com";
    client.account.bux = 12;
    client.account.elo = 640;
    Idle();
    EXPECT_TRUE(d.Has("SIGNED IN"));
    EXPECT_TRUE(d.Has("Ada"));
    EXPECT_TRUE(d.Has("12 bux    640 elo"));
    EXPECT_TRUE(d.Has("ada@example.com"));

    client.account.linkedGoogle = true;
    Idle();
    EXPECT_TRUE(d.Has("signed in with Google"));
    EXPECT_FALSE(d.Has("ada@example.com"));

    // SIGN OUT does not close the screen; it only hands the sign-out to the caller through the
    // frame's request.
    const menu::AccountFrame signOut = ClickText("SIGN OUT");
    EXPECT_EQ(signOut.result, menu::kAccountStay);
    EXPECT_EQ(signOut.request, menu::kRequestSignOut);
    // Something is put in the form so that CONTINUE's clearing of it can be seen.
    form.code = "x";
    const menu::AccountFrame proceed = ClickText("CONTINUE");
    EXPECT_EQ(proceed.result, menu::kAccountLeave);
    EXPECT_EQ(proceed.request, menu::kRequestNone);
    EXPECT_TRUE(form.code.empty());
}

// The longest screen name the game allows (24 characters) and the longest e-mail the form takes
// (120 bytes) stay inside the signed-in panel at the smallest window, every letter of them shown.
TEST_F(SignInScreen, TheLongestNameAndEmailStayInsideTheSignedInPanelAt1280x720)
{
    d.width = 1280;
    d.height = 720;
    client.state = net::AccountClient::SignedIn;
    client.account.screenName = std::string(24, 'W');
    // 108 letters plus the 12 of "@example.com" make exactly the 120 bytes the form's e-mail limit
    // allows, as the assertion below confirms.
    client.account.email = std::string(108, 'w') + "@example.com";
    ASSERT_EQ(client.account.email.size(), 120u);
    // The recording is attached only for this one frame, so boxes holds that frame's UI boxes
    // alone. It is detached again before boxes, a local, goes out of scope.
    render::UiBoxRecord boxes;
    d.ctx.batch.record = &boxes;
    Idle();
    d.ctx.batch.record = nullptr;
    EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));
    EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, 1280.0f, 720.0f));
    const uitest::SolidRect panel = d.Panel();
    std::string email;
    for (const uitest::TextRun& run : d.Texts()) {
        // Every run must sit at least 4 pixels inside both side edges of the panel.
        EXPECT_GE(run.x, panel.x + 4.0f) << run.text;
        EXPECT_LE(run.x + run.Width(), panel.x + panel.w - 4.0f) << run.text;
        if (run.text.find_first_not_of("w@example.com") == std::string::npos) email += run.text;
    }
    EXPECT_TRUE(d.Has(client.account.screenName));
    EXPECT_EQ(email, client.account.email);
    EXPECT_TRUE(d.AllLabels("CONTINUE", true));
    EXPECT_TRUE(d.AllLabels("SIGN OUT", true));
}

// The client state, together with createMode when signed out, picks the view. Each view has its
// own title and height, and the panel is always centred: CHECK YOUR EMAIL, 320 high, sits at y =
// 450 - 160 = 290.
TEST_F(SignInScreen, EachStateShowsItsView)
{
    const struct {
        int32_t state;
        bool createMode;
        const char* title;
        float panelHeight;
    } cases[] = {
        {net::AccountClient::SignedOut, false, "SIGN IN", 450.0f},
        {net::AccountClient::SignedOut, true, "CREATE AN ACCOUNT", 540.0f},
        {net::AccountClient::AwaitingCode, false, "CHECK YOUR EMAIL", 320.0f},
        {net::AccountClient::NeedsScreenName, false, "PICK A SCREEN NAME", 310.0f},
        {net::AccountClient::SignedIn, false, "SIGNED IN", 260.0f},
    };
    for (const auto& c : cases) {
        client.state = c.state;
        form.createMode = c.createMode;
        Idle();
        EXPECT_TRUE(d.Has(c.title)) << c.title;
        EXPECT_EQ(d.Panel().h, c.panelHeight) << c.title;
        EXPECT_EQ(d.Panel().y, kCy - c.panelHeight / 2.0f) << c.title;
    }
}

// Each row breaks one rule at a time: no at-sign, a 9-byte password, a 2-byte username, a 2-byte
// screen name. Only the first row has all valid and turns the button on.
TEST_F(SignInScreen, CreateAccountNeedsAnAtSignThreeByteNamesAndATenBytePassword)
{
    form.createMode = true;
    const struct {
        const char* email;
        const char* username;
        const char* screenName;
        const char* password;
        bool enabled;
    } cases[] = {
        {"ada@example.com", "ada", "Ada", "0123456789", true},
        {"ada.example.com", "ada", "Ada", "0123456789", false},
        {"ada@example.com", "ada", "Ada", "012345678", false},
        {"ada@example.com", "ad", "Ada", "0123456789", false},
        {"ada@example.com", "ada", "Ad", "0123456789", false},
    };
    for (const auto& c : cases) {
        form.email = c.email;
        form.username = c.username;
        form.screenName = c.screenName;
        form.password = c.password;
        Idle();
        EXPECT_TRUE(d.AllLabels("CREATE ACCOUNT", c.enabled)) << c.email << " " << c.username << " " << c.password;
    }
    // The loop leaves its last row in the form, so the button is off here and a click on it asks
    // for nothing.
    const menu::AccountFrame frame = ClickText("CREATE ACCOUNT");
    EXPECT_EQ(frame.request, menu::kRequestNone);  // the last case is not valid

    // Fixing the screen name alone makes every field valid, so the same click now asks for a
    // registration.
    form.screenName = "Ada";
    Idle();
    EXPECT_EQ(ClickText("CREATE ACCOUNT").request, menu::kRequestRegister);
}

// Both the empty login and a plain name leave the button off; only a login with an at-sign turns
// it on, and a click then asks for a password reset.
TEST_F(SignInScreen, ForgotPasswordNeedsAnEmailAddressAsTheLogin)
{
    const struct {
        const char* login;
        bool enabled;
    } cases[] = {{"", false}, {"ada", false}, {"ada@example.com", true}};
    for (const auto& c : cases) {
        form.login = c.login;
        Idle();
        EXPECT_TRUE(d.AllLabels("FORGOT PASSWORD", c.enabled)) << c.login;
    }
    EXPECT_EQ(ClickText("FORGOT PASSWORD").request, menu::kRequestForgotPassword);
}

// The rows place the threshold between 9 bytes ("abcd-efgh") and 10 ("ABCDEFGHIJ"). Upper case and
// a hyphen are both accepted. RESEND needs no code length check here, as the code is already
// valid.
TEST_F(SignInScreen, ConfirmNeedsTenBytesOfCode)
{
    client.state = net::AccountClient::AwaitingCode;
    const struct {
        const char* code;
        bool enabled;
    } cases[] = {{"abcde-fghij", true}, {"ABCDEFGHIJ", true}, {"abcd-efgh", false}, {"", false}};
    for (const auto& c : cases) {
        form.code = c.code;
        Idle();
        EXPECT_TRUE(d.AllLabels("CONFIRM", c.enabled)) << c.code;
    }
    form.code = "abcde-fghij";
    Idle();
    EXPECT_EQ(ClickText("CONFIRM").request, menu::kRequestVerifyCode);
    EXPECT_EQ(ClickText("RESEND").request, menu::kRequestResendCode);
}

TEST_F(SignInScreen, ClaimItNeedsThreeBytesAndEnterInTheFieldClaimsToo)
{
    client.state = net::AccountClient::NeedsScreenName;
    form.screenName = "Ad";
    Idle();
    EXPECT_TRUE(d.AllLabels("CLAIM IT", false));
    // kCy - 45 is the screen-name field of this view, the same row used in the limits test. Enter
    // there with a 2-byte name asks for nothing.
    Focus(kCy - 45.0f);
    EXPECT_EQ(PressEnter().request, menu::kRequestNone);

    // The field keeps its focus across frames, so only the form text changes before Enter claims
    // the name.
    form.screenName = "Ada";
    EXPECT_EQ(PressEnter().request, menu::kRequestClaimScreenName);
    EXPECT_TRUE(d.AllLabels("CLAIM IT", true));
}

TEST_F(SignInScreen, EnterInThePasswordFieldSignsInOnlyWithBothTexts)
{
    Idle();
    // The password field takes the focus. Enter with a password but an empty login asks for
    // nothing; once the login is filled, the same Enter signs in.
    Focus(kCy - 69.0f);
    form.password = "secret";
    EXPECT_EQ(PressEnter().request, menu::kRequestNone);
    form.login = "ada";
    EXPECT_EQ(PressEnter().request, menu::kRequestLogin);
    EXPECT_EQ(ClickText("SIGN IN", 1).request, menu::kRequestLogin);  // the title is the first
    // The browser button needs neither field and asks for its own kind of sign-in.
    EXPECT_EQ(ClickText("SIGN IN WITH GOOGLE").request, menu::kRequestGoogleLogin);
}

TEST_F(SignInScreen, FieldsKeepAtMostTheirLimit)
{
    const struct {
        int32_t state;
        bool createMode;
        float fieldY;
        // Pointer to the AccountForm member that the focused field edits, read back below with
        // form.*text.
        std::string menu::AccountForm::*text;
        size_t limit;
    } cases[] = {
        {net::AccountClient::SignedOut, false, kCy - 145.0f, &menu::AccountForm::login, 120},
        {net::AccountClient::SignedOut, false, kCy - 69.0f, &menu::AccountForm::password, 128},
        {net::AccountClient::SignedOut, true, kCy - 190.0f, &menu::AccountForm::email, 120},
        {net::AccountClient::SignedOut, true, kCy - 114.0f, &menu::AccountForm::username, 32},
        {net::AccountClient::SignedOut, true, kCy - 38.0f, &menu::AccountForm::screenName, 24},
        {net::AccountClient::AwaitingCode, false, kCy - 30.0f, &menu::AccountForm::code, 16},
        {net::AccountClient::NeedsScreenName, false, kCy - 45.0f, &menu::AccountForm::screenName, 24},
    };
    for (const auto& c : cases) {
        client.state = c.state;
        // The form is reset so text typed in an earlier row does not count toward this one.
        form = {};
        form.createMode = c.createMode;
        Idle();
        Focus(c.fieldY);
        // 200 letters exceed every limit in the table (128 at most). The field ends at exactly its
        // limit, so the extra letters are dropped rather than the whole input refused.
        d.Type(std::string(200, 'a'), Draw());
        EXPECT_EQ((form.*c.text).size(), c.limit) << c.fieldY;
    }
}

// The screen opens with its first empty field taking the typing: a name typed at once, without a
// click, is in the field; each view opened afterwards does the same.
TEST_F(SignInScreen, TypingOnAFreshlyOpenedScreenFillsItsFirstField)
{
    atStartup = true;
    d.Type("demo", Draw());
    EXPECT_EQ(form.login, "demo");
    // kTabEdit moves the typing to the next field: the login keeps "demo" and the password takes
    // the rest.
    d.Type(std::string(1, ui::kTabEdit) + "demo-password", Draw());
    EXPECT_EQ(form.login, "demo");
    EXPECT_EQ(form.password, "demo-password");

    // Switching to create mode opens a new view, whose first field, the e-mail, takes the typing
    // without a click.
    ClickText("CREATE ACCOUNT");
    d.Type("ada@example.com", Draw());
    EXPECT_EQ(form.email, "ada@example.com");
}

TEST_F(SignInScreen, SwitchingFormsClearsTheTextsAndLeavingReturnsByTheStartUpFlag)
{
    form.login = "ada";
    Idle();
    // Switching to create mode empties the form's texts, so the login typed above is gone.
    ClickText("CREATE ACCOUNT");
    EXPECT_TRUE(form.createMode);
    EXPECT_TRUE(form.login.empty());
    Idle();
    EXPECT_TRUE(d.Has("CREATE AN ACCOUNT"));

    form.email = "ada@example.com";
    // In the create view the title reads "CREATE AN ACCOUNT", so the first "SIGN IN" run is the
    // switch button and needs no index.
    ClickText("SIGN IN");
    EXPECT_FALSE(form.createMode);
    EXPECT_TRUE(form.email.empty());

    Idle();
    EXPECT_EQ(ClickText("BACK").result, menu::kAccountLeave);
    atStartup = true;
    Idle();
    EXPECT_FALSE(d.Has("BACK"));
    form.login = "ada";
    d.Pause(ui::kDoubleClickSeconds);  // QUIT lies where BACK was: a click, not a double-click's second
    // At start-up the leave button reports kAccountQuit, and the form is emptied as on any other
    // way out.
    EXPECT_EQ(ClickText("QUIT").result, menu::kAccountQuit);
    EXPECT_TRUE(form.login.empty());
}

// A sign-in whose session could not be kept says so on the signed-in panel, in amber lines that
// fit inside it; the panel grows to hold them and its buttons still work.
TEST_F(SignInScreen, TheSignedInPanelSaysWhenTheSessionCouldNotBeKept)
{
    client.state = net::AccountClient::SignedIn;
    client.account.screenName = "Ada";
    client.account.email = "ada@example.com";
    // A plain success message is not shown on the signed-in panel, which keeps its height of 260.
    client.lastOk = true;
    client.message = "Signed in.";
    Idle();
    EXPECT_EQ(d.Panel().h, 260.0f) << "a plain sign-in keeps the plain panel";
    EXPECT_FALSE(d.Has("Signed in."));

    // sessionNotSaved is what makes the panel show the message. SessionNotSavedMessage builds its
    // text from the given reason.
    client.message = net::SessionNotSavedMessage("/home/ada/.local/share/ZellWar is a link");
    client.sessionNotSaved = true;
    Idle();
    const uitest::SolidRect panel = d.Panel();
    std::string said;
    size_t lines = 0;
    for (const uitest::TextRun& run : d.Texts()) {
        if (run.colour != menu::kAmber) continue;
        ++lines;
        // Amber runs are joined with single spaces, so the wrapped lines read back as the whole
        // message when the wraps fall at spaces.
        said += (said.empty() ? "" : " ") + run.text;
        EXPECT_EQ(run.scale, 1.5f);
        EXPECT_GE(run.x, panel.x + 24.0f) << run.text;
        EXPECT_LE(run.x + run.Width(), panel.x + panel.w - 24.0f) << run.text;
    }
    EXPECT_EQ(said, client.message);
    EXPECT_GE(lines, 4u) << "the reason and the folder take a line more";
    // The panel grows by 18 per line plus 8: four lines give 260 + 72 + 8 = 340, still centred on
    // kCy.
    EXPECT_EQ(panel.h, 260.0f + float(lines) * 18.0f + 8.0f);
    EXPECT_EQ(panel.y, kCy - panel.h / 2.0f);
    EXPECT_TRUE(d.Has("SIGNED IN"));
    EXPECT_TRUE(d.Has("ada@example.com"));
    // The lines lie between the account and the buttons.
    EXPECT_GT(d.Find("CONTINUE")->y, d.Find("ask you to sign in again.")->y + 20.0f);
    EXPECT_EQ(ClickText("SIGN OUT").request, menu::kRequestSignOut);
    EXPECT_EQ(ClickText("CONTINUE").result, menu::kAccountLeave);
}

// While the service has not answered a sign-out (the session is already gone from the computer),
// the panel says so with both buttons off, whether the sign-out was asked for here or on the title.
TEST_F(SignInScreen, WhileASignOutWaitsThePanelSaysTheSessionIsGoing)
{
    client.account.screenName = "Demo";
    client.account.email = "demo@example.com";
    // The wait is checked twice. The first time the signed-in panel is drawn before the request
    // starts; the second time, as after a sign-out asked for on the title, the first frame already
    // finds the request running.
    for (const bool fromTitle : {false, true}) {
        SCOPED_TRACE(fromTitle ? "from the title" : "from this panel");
        form = {};
        atStartup = fromTitle;
        client.state = net::AccountClient::SignedIn;
        client.signingOut = false;
        if (!fromTitle) Idle();
        // A running request with signingOut set is the sign-out wait. It is a different face from
        // a request started from the signed-in view.
        client.state = net::AccountClient::Requesting;
        client.signingOut = true;
        EXPECT_EQ(Idle().result, menu::kAccountStay);
        EXPECT_TRUE(d.Has("SIGNING OUT"));
        EXPECT_FALSE(d.Has("SIGNED IN"));
        // The panel must show neither the signed-in title nor the sign-in form's title while the
        // answer is awaited.
        EXPECT_FALSE(d.Has("SIGN IN"));
        EXPECT_TRUE(d.Has("Demo"));
        EXPECT_TRUE(d.AllLabels("SIGNING OUT...", false));
        EXPECT_TRUE(d.AllLabels("CONTINUE", false));
        EXPECT_EQ(d.Find("SIGNING OUT")->colour, menu::kAmber);
        const uitest::SolidRect panel = d.Panel();
        for (const uitest::TextRun& run : d.Texts()) {
            EXPECT_GE(run.x, panel.x + 8.0f) << run.text;
            EXPECT_LE(run.x + run.Width(), panel.x + panel.w - 8.0f) << run.text;
        }
        // CONTINUE is drawn but off, so clicking it keeps the screen open.
        EXPECT_EQ(ClickText("CONTINUE").result, menu::kAccountStay);

        // Once the answer is applied the sign-in form follows (at start-up it quits, not backs).
        client.state = net::AccountClient::SignedOut;
        client.signingOut = false;
        // Once the state is signed out and the flag is cleared, the next frame shows the sign-in
        // form in place of the wait.
        Idle();
        EXPECT_TRUE(d.Has("SIGN IN"));
        EXPECT_FALSE(d.Has("SIGNING OUT"));
    }
}

TEST_F(SignInScreen, TheMessageIsGreenAfterASuccessAndRedAfterAFailure)
{
    client.message = "Could not sign in.";
    client.lastOk = false;
    Idle();
    ASSERT_TRUE(d.Find("Could not sign in."));
    // A failure message is drawn in the red, 17 pixels above the window's centre line (y 433).
    EXPECT_TRUE(uitest::ShowsAs(d.Find("Could not sign in.")->colour, menu::kRed));
    EXPECT_EQ(d.Find("Could not sign in.")->y, kCy - 17.0f);

    client.message = "Signed out.";
    client.lastOk = true;
    Idle();
    // A message after a success is drawn in green.
    EXPECT_EQ(d.Find("Signed out.")->colour, menu::kGreen);
}

TEST_F(SignInScreen, WhileARequestRunsTheViewItCameFromStaysWithItsButtonsOff)
{
    const struct {
        int32_t before;
        const char* title;
        const char* buttons[3];
    } cases[] = {
        {net::AccountClient::AwaitingCode, "CHECK YOUR EMAIL", {"CONFIRM", "RESEND", "BACK"}},
        {net::AccountClient::NeedsScreenName, "PICK A SCREEN NAME", {"CLAIM IT", "BACK", nullptr}},
        {net::AccountClient::SignedIn, "SIGNED IN", {"CONTINUE", "SIGN OUT", nullptr}},
        {net::AccountClient::SignedOut, "SIGN IN", {"SIGNING IN...", "WAITING FOR BROWSER...", "BACK"}},
    };
    for (const auto& c : cases) {
        client.state = c.before;
        form = {};
        // The code and screen name are valid, so every button would be on without the request; it
        // is the running request alone that turns them off.
        form.code = "abcde-fghij";
        form.screenName = "Ada";
        // The first frame shows the view the request starts from. The second frame, with the
        // request running, must keep that view rather than switch to another.
        Idle();
        client.state = net::AccountClient::Requesting;
        Idle();
        EXPECT_TRUE(d.Has(c.title)) << c.title;
        // The unused slots of the three-button array are null and are skipped.
        for (const char* button : c.buttons) {
            if (button != nullptr) {
                EXPECT_TRUE(d.AllLabels(button, false)) << c.title << ": " << button;
            }
        }
    }
}

// When a request is already running on the very first frame, with no earlier view to keep, the
// form that createMode picks is drawn with all its buttons off.
TEST_F(SignInScreen, ARequestBeforeAnyViewShowsTheFormsBusy)
{
    client.state = net::AccountClient::Requesting;
    form.createMode = true;
    Idle();
    EXPECT_TRUE(d.Has("CREATE AN ACCOUNT"));
    EXPECT_TRUE(d.AllLabels("CREATING...", false));
    EXPECT_TRUE(d.AllLabels("SIGN IN", false));
    EXPECT_TRUE(d.AllLabels("BACK", false));
}

TEST_F(SignInScreen, DuringABrowserSignInBackStaysLiveAndCallsItOff)
{
    for (const bool startUp : {false, true}) {
        atStartup = startUp;
        client.state = net::AccountClient::SignedOut;
        form = {};
        Idle();
        // The browser button asks for a Google sign-in; the test then sets the client state to
        // Requesting itself.
        ASSERT_EQ(ClickText("SIGN IN WITH GOOGLE").request, menu::kRequestGoogleLogin);
        client.state = net::AccountClient::Requesting;
        Idle();
        const char* back = startUp ? "QUIT" : "BACK";
        EXPECT_TRUE(d.AllLabels(back, true));
        EXPECT_TRUE(d.AllLabels("WAITING FOR BROWSER...", false));
        // The live BACK or QUIT both leaves in its own way and asks to call off the browser
        // sign-in.
        const menu::AccountFrame frame = ClickText(back);
        EXPECT_EQ(frame.result, startUp ? menu::kAccountQuit : menu::kAccountLeave);
        EXPECT_EQ(frame.request, menu::kRequestCancelGoogleLogin);
    }

    // Once that request has ended, a later one does not keep BACK live.
    atStartup = false;
    form = {};
    client.state = net::AccountClient::SignedOut;
    Idle();
    ClickText("SIGN IN WITH GOOGLE");
    // A signed-out frame marks the browser request as over, so the next running request counts as
    // a new one and BACK stays off.
    client.state = net::AccountClient::SignedOut;
    Idle();
    client.state = net::AccountClient::Requesting;
    Idle();
    EXPECT_TRUE(d.AllLabels("BACK", false));
}

TEST_F(SignInScreen, TheAskedOperationReachesTheClient)
{
    // The client is enabled but never started: a request is queued and waits, the state reads 1.
    const auto drawAccount = [this] { return menu::DrawAccountScreen(d.ctx, client, form, atStartup); };
    form.login = "ada";
    form.password = "0123456789";
    d.Idle(drawAccount);
    // Index 1 clicks the button rather than the title. The request is queued as one job in the
    // client and its state turns to Requesting.
    EXPECT_EQ(d.ClickText("SIGN IN", drawAccount, 1), menu::kAccountStay);
    EXPECT_EQ(client.state, net::AccountClient::Requesting);
    EXPECT_EQ(client.jobs.size(), 1u);

    // Still busy: BACK does nothing, as no browser sign-in runs.
    d.Idle(drawAccount);
    // With an ordinary sign-in running, BACK is off, so the click neither leaves nor raises the
    // client's cancel flag.
    EXPECT_EQ(d.ClickText("BACK", drawAccount), menu::kAccountStay);
    EXPECT_FALSE(client.cancel.load());
}

TEST_F(SignInScreen, BackDuringTheBrowserSignInCancelsItInTheClient)
{
    const auto drawAccount = [this] { return menu::DrawAccountScreen(d.ctx, client, form, atStartup); };
    d.Idle(drawAccount);
    d.ClickText("SIGN IN WITH GOOGLE", drawAccount);
    EXPECT_EQ(client.state, net::AccountClient::Requesting);
    d.Idle(drawAccount);
    // BACK is live during the browser sign-in: it leaves and raises the client's cancel flag.
    EXPECT_EQ(d.ClickText("BACK", drawAccount), menu::kAccountLeave);
    EXPECT_TRUE(client.cancel.load());
}

}  // namespace signinscreentest
