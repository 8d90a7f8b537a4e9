/*
 * Tests how start-up choices reach a tune::Tuning. Each case fills a StartupOverrides, either
 * field by field or through ParseCommandLine, LoadConfigFile and CollectStartupOverrides. It runs
 * ApplyStartupOverrides on a default Tuning and checks the changed fields and any line printed to
 * stdout. HoldWindowSize is tested on its own for clamping a requested window size.
 * SimulationTuning is tested for keeping camera placement and torso settings out of the
 * simulation. The camera text is tested field by field, including malformed input and a
 * comma-decimal locale.
 */
#include "client/held_window_size.h"
#include "client/startup_overrides.h"

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

// With every override left unset, nothing is printed and each field keeps its default. The values
// checked here are the same defaults the table in the next test expects for fields a case does not
// touch.
TEST(StartupOverrides, NothingGivenKeepsTheDefaults) {
  tune::Tuning t;
  testing::internal::CaptureStdout();
  ApplyStartupOverrides(StartupOverrides{}, t);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(t.movement.pose.yawMode, 0);
  EXPECT_EQ(t.lighting.bandCount, 0);
  EXPECT_EQ(t.loop.windowWidth, 1600);
  EXPECT_EQ(t.loop.windowHeight, 900);
  EXPECT_EQ(t.renderer.levelChunkSize, 12.0f);
  EXPECT_EQ(t.lighting.lit, 1);
  EXPECT_EQ(t.shotFeedback.tracerTravelling, 1);
  EXPECT_EQ(t.renderer.depthPrepass, 1);
  EXPECT_EQ(t.renderer.textureSizeCap, 1024);
  EXPECT_EQ(t.renderer.smoothing, 1);
  EXPECT_EQ(t.camera.fieldOfView, 90.0f);
}

TEST(StartupOverrides, OptionsAndConfigurationInStartUpOrder) {
  // One row per scenario: a label, the overrides to apply, and the expected value of each checked
  // field after ApplyStartupOverrides.
  struct Case {
    const char* what;
    StartupOverrides o;
    uint8_t yawMode;
    int32_t bands, width, height;
    float chunk;
    uint8_t lit, tracers, prepass;
    int32_t texture;
    uint8_t smoothing;
  };
  // Builds a default StartupOverrides and runs one editing lambda on it, so each row names only
  // the fields it sets.
  auto with = [](auto edit) {
    StartupOverrides o;
    edit(o);
    return o;
  };
  // Worked rows: torso 7 comes out as yaw mode 2, and height -5 keeps 900 while width 1400 is
  // taken. A configured frustum cull of 0 zeroes the chunk size even with a cull cell of 8. An
  // explicit lighting value wins over the configured one. Smooth 0 gives smoothing 1 and smooth 2
  // gives 0.
  const Case cases[] = {
      {"torso clamped", with([](StartupOverrides& o) { o.torso = 7; }), 2, 0, 1600, 900, 12, 1, 1,
       1, 1024, 1},
      {"torso 1, bands 3", with([](StartupOverrides& o) { o.torso = 1; o.bands = 3; }), 1, 3,
       1600, 900, 12, 1, 1, 1, 1024, 1},
      {"size only where above 0", with([](StartupOverrides& o) { o.width = 1400; o.height = -5; }),
       0, 0, 1400, 900, 12, 1, 1, 1, 1024, 1},
      {"cullcell", with([](StartupOverrides& o) { o.cullCell = 8.0f; }), 0, 0, 1600, 900, 8, 1, 1,
       1, 1024, 1},
      {"frustum_cull off beats cullcell",
       with([](StartupOverrides& o) { o.cullCell = 8.0f; o.configFrustumCull = 0; }), 0, 0, 1600,
       900, 0, 1, 1, 1, 1024, 1},
      {"configured fast lighting", with([](StartupOverrides& o) { o.configLighting = 0; }), 0, 0,
       1600, 900, 12, 0, 1, 1, 1024, 1},
      {"--lighting full beats the configuration",
       with([](StartupOverrides& o) { o.configLighting = 0; o.lighting = 1; }), 0, 0, 1600, 900,
       12, 1, 1, 1, 1024, 1},
      {"--lighting fast beats the configuration", with([](StartupOverrides& o) { o.lighting = 0; }),
       0, 0, 1600, 900, 12, 0, 1, 1, 1024, 1},
      {"instant tracers, no prepass, small textures",
       with([](StartupOverrides& o) {
         // All three configured render choices set at once: tracers, depth prepass and texture cap
         // each change with no effect on the others.
         o.configTracers = 0;
         o.configDepthPrepass = 0;
         o.configTextureSize = 256;
       }),
       0, 0, 1600, 900, 12, 1, 0, 0, 256, 1},
      {"--smooth 0 turns smoothing on", with([](StartupOverrides& o) { o.smooth = 0; }), 0, 0,
       1600, 900, 12, 1, 1, 1, 1024, 1},
      {"--smooth 2 turns it off", with([](StartupOverrides& o) { o.smooth = 2; }), 0, 0, 1600, 900,
       12, 1, 1, 1, 1024, 0},
  };
  // Each row starts from a fresh default Tuning, so one row's overrides cannot carry into the
  // next.
  for (const Case& c : cases) {
    tune::Tuning t;
    ApplyStartupOverrides(c.o, t);
    EXPECT_EQ(t.movement.pose.yawMode, c.yawMode) << c.what;
    EXPECT_EQ(t.lighting.bandCount, c.bands) << c.what;
    EXPECT_EQ(t.loop.windowWidth, c.width) << c.what;
    EXPECT_EQ(t.loop.windowHeight, c.height) << c.what;
    EXPECT_EQ(t.renderer.levelChunkSize, c.chunk) << c.what;
    EXPECT_EQ(t.lighting.lit, c.lit) << c.what;
    EXPECT_EQ(t.shotFeedback.tracerTravelling, c.tracers) << c.what;
    EXPECT_EQ(t.renderer.depthPrepass, c.prepass) << c.what;
    EXPECT_EQ(t.renderer.textureSizeCap, c.texture) << c.what;
    EXPECT_EQ(t.renderer.smoothing, c.smoothing) << c.what;
  }
}

// --size is held between the smallest window (a floor, not a wish the window manager may ignore)
// and the screen, with one line that names each side changed; the smallest window wins over a
// smaller screen, and a screen not known holds nothing.
TEST(StartupOverrides, TheAskedSizeIsHeldBetweenTheSmallestWindowAndTheScreen) {
  // Requested size, screen size, the size expected to open and the exact log line expected, empty
  // when nothing changed.
  struct Case {
    int32_t width, height, screenWidth, screenHeight;
    int32_t openedWidth, openedHeight;
    const char* line;
  };
  // For example, 1024x576 on a 1920x1080 screen is below the 1280x720 floor on both sides, so both
  // sides are raised and named. A 0x0 screen clamps nothing, even at 5000x3000. A request equal to
  // the screen or to the floor gives no line.
  const Case cases[] = {
      {1024, 576, 1920, 1080, 1280, 720,
       "[window] --size 1024x576: width 1024 raised to 1280 (the smallest window), height 576 raised to 720 (the "
       "smallest window); opening 1280x720\n"},
      {640, 900, 1920, 1080, 1280, 900,
       "[window] --size 640x900: width 640 raised to 1280 (the smallest window); opening 1280x900\n"},
      {1920, 500, 1920, 1080, 1920, 720,
       "[window] --size 1920x500: height 500 raised to 720 (the smallest window); opening 1920x720\n"},
      {100, 100000, 1920, 1080, 1280, 1080,
       "[window] --size 100x100000: width 100 raised to 1280 (the smallest window), height 100000 lowered to 1080 "
       "(the screen); opening 1280x1080\n"},
      {4000, 900, 1920, 1080, 1920, 900,
       "[window] --size 4000x900: width 4000 lowered to 1920 (the screen); opening 1920x900\n"},
      {1600, 900, 1024, 768, 1280, 768,
       "[window] --size 1600x900: width 1600 raised to 1280 (the smallest window), height 900 lowered to 768 (the "
       "screen); opening 1280x768\n"},
      {5000, 3000, 0, 0, 5000, 3000, ""},
      {1920, 1080, 1920, 1080, 1920, 1080, ""},
      {1280, 720, 1920, 1080, 1280, 720, ""},
  };
  for (const Case& c : cases) {
    // HoldWindowSize returns the line as text in its result, so it is compared directly here
    // rather than through captured stdout.
    const HeldWindowSize held = HoldWindowSize(c.width, c.height, c.screenWidth, c.screenHeight);
    EXPECT_EQ(held.line, c.line) << c.width << "x" << c.height;
    EXPECT_EQ(held.width, c.openedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(held.height, c.openedHeight) << c.width << "x" << c.height;
  }
}

// The overrides themselves take --size as given, each side above 0; the window holds it later.
TEST(StartupOverrides, SizeSidesAboveZeroReplaceTheDefaults) {
  // 1280x0 keeps the default height 900, and 0x0 keeps both defaults. 100x100000 passes through
  // unclamped because only HoldWindowSize applies the limits.
  const struct {
    int32_t width, height, expectedWidth, expectedHeight;
  } cases[] = {{1280, 0, 1280, 900}, {0, 0, 1600, 900}, {100, 100000, 100, 100000}};
  for (const auto& c : cases) {
    tune::Tuning t;
    StartupOverrides o;
    o.width = c.width;
    o.height = c.height;
    testing::internal::CaptureStdout();
    ApplyStartupOverrides(o, t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t.loop.windowWidth, c.expectedWidth);
    EXPECT_EQ(t.loop.windowHeight, c.expectedHeight);
  }
}

TEST(StartupOverrides, CameraOptionSetsFourFieldsAndLogsThem) {
  tune::Tuning t;
  StartupOverrides o;
  // The camera text is read in order as boom, shoulder, pivot and field of view. These become
  // hipViewDistance, hipShoulderOffset, viewPivotHeight and fieldOfView. The log prints the first
  // three with two decimals and the field of view as a whole number.
  o.camera = "3.5,0.75,1.6,70";
  testing::internal::CaptureStdout();
  ApplyStartupOverrides(o, t);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[camera] boom 3.50  shoulder 0.75  pivot 1.60  fov 70\n");
  EXPECT_EQ(t.camera.hipViewDistance, 3.5f);
  EXPECT_EQ(t.camera.hipShoulderOffset, 0.75f);
  EXPECT_EQ(t.camera.viewPivotHeight, 1.6f);
  EXPECT_EQ(t.camera.fieldOfView, 70.0f);
}

TEST(StartupOverrides, CameraAndTorsoLeaveTheSimulationsTuningAlone) {
  tune::Tuning shown;
  StartupOverrides o;
  o.camera = "3.5,0.75,1.8,70";
  o.torso = 1;
  testing::internal::CaptureStdout();
  ApplyStartupOverrides(o, shown);
  testing::internal::GetCapturedStdout();
  // SimulationTuning is applied to the tuning that already holds the camera and torso overrides.
  const tune::Tuning simulated = SimulationTuning(shown);
  const tune::Tuning defaults;
  EXPECT_EQ(simulated.camera.hipViewDistance, defaults.camera.hipViewDistance);
  EXPECT_EQ(simulated.camera.hipShoulderOffset, defaults.camera.hipShoulderOffset);
  EXPECT_EQ(simulated.camera.viewPivotHeight, defaults.camera.viewPivotHeight);
  EXPECT_EQ(simulated.movement.pose.yawMode, defaults.movement.pose.yawMode);
  // What only shows the world stays as given.
  EXPECT_EQ(simulated.camera.fieldOfView, 70.0f);
  // The shown tuning itself still carries the overrides; only the simulation copy has them reset.
  EXPECT_EQ(shown.camera.viewPivotHeight, 1.8f);
  EXPECT_EQ(shown.movement.pose.yawMode, 1);
}

TEST(StartupOverrides, CameraFieldsThatDoNotParseKeepTheirValues) {
  tune::Tuning t;
  StartupOverrides o;
  // Only the boom parses. The logged shoulder 1.00, pivot 1.55 and fov 90 are the defaults, so
  // reading stops at "x" and the two 9s after it are never applied.
  o.camera = "2.5,x,9,9";
  testing::internal::CaptureStdout();
  ApplyStartupOverrides(o, t);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[camera] boom 2.50  shoulder 1.00  pivot 1.55  fov 90\n");
  EXPECT_EQ(t.camera.hipViewDistance, 2.5f);
  EXPECT_EQ(t.camera.hipShoulderOffset, 1.0f);
}

TEST(StartupOverrides, CameraDecimalsReadTheSameUnderACommaLocale) {
  // The locale name is copied into a std::string because the pointer setlocale returns may be
  // overwritten by the next setlocale call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // de_DE uses a comma as its decimal separator, so a locale-dependent number reader would split
  // "2.5" differently; the test needs that locale installed.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  }
  tune::Tuning t;
  StartupOverrides o;
  o.camera = "2.5,1,1.6,75.5";
  testing::internal::CaptureStdout();
  ApplyStartupOverrides(o, t);
  testing::internal::GetCapturedStdout();
  // The saved locale is restored before the checks, so the tests that follow run under the locale
  // they started with.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(t.camera.hipViewDistance, 2.5f);
  EXPECT_EQ(t.camera.hipShoulderOffset, 1.0f);
  EXPECT_EQ(t.camera.viewPivotHeight, 1.6f);
  EXPECT_EQ(t.camera.fieldOfView, 75.5f);
}

TEST(StartupOverrides, CameraTextReadFieldByField) {
  struct Case {
    const char* text;
    float boom, shoulder, pivot, fov;
  };
  // Boom 2 with shoulder 1, pivot 1.55 and fov 90 are the defaults. An empty first field stops
  // reading at once. A separator other than a comma ends reading after the first number. A fifth
  // field is ignored.
  const Case cases[] = {
      {"2.5,1,1.6,75", 2.5f, 1.0f, 1.6f, 75.0f},
      {" 3, 0.5, 1.7, 80", 3.0f, 0.5f, 1.7f, 80.0f},  // blanks before a number are skipped
      {"3 ,0.5,1.7,80", 3.0f, 1.0f, 1.55f, 90.0f},    // but not before a comma
      {"3,0.5", 3.0f, 0.5f, 1.55f, 90.0f},
      {",0.5,1.7,80", 2.0f, 1.0f, 1.55f, 90.0f},
      {"4;1;1;1", 4.0f, 1.0f, 1.55f, 90.0f},
      {"nan,inf,1,1", 2.0f, 1.0f, 1.55f, 90.0f},      // only decimal numbers are read
      {"1,2,3,4,5", 1.0f, 2.0f, 3.0f, 4.0f},
  };
  for (const Case& c : cases) {
    tune::Tuning t;
    StartupOverrides o;
    o.camera = c.text;
    testing::internal::CaptureStdout();
    ApplyStartupOverrides(o, t);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(t.camera.hipViewDistance, c.boom) << c.text;
    EXPECT_EQ(t.camera.hipShoulderOffset, c.shoulder) << c.text;
    EXPECT_EQ(t.camera.viewPivotHeight, c.pivot) << c.text;
    EXPECT_EQ(t.camera.fieldOfView, c.fov) << c.text;
  }
}

TEST(StartupOverrides, CollectedFromTheCommandLineAndTheConfiguration) {
  // argv[0] is the program name, as ParseCommandLine expects. "1280x0" sets the width only, so the
  // height stays 900.
  std::vector<const char*> argv = {"zellwar", "--cullcell", "8",  "--lighting", "fast",
                                   "--size",  "1280x0",     "--torso", "1", "--camera", "2.5,1,1.6,75"};
  const Options options = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  Config config;
  config.fullLighting = true;
  config.frustumCulling = false;
  config.drawnTracers = false;
  config.textureSize = 512;
  tune::Tuning t;
  testing::internal::CaptureStdout();
  // The configuration asks for full lighting, no frustum culling, no drawn tracers and 512
  // textures. Only --lighting fast overrides its part, and frustum culling off still zeroes the
  // chunk size despite --cullcell 8.
  ApplyStartupOverrides(CollectStartupOverrides(options, config), t);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[camera] boom 2.50  shoulder 1.00  pivot 1.60  fov 75\n");
  EXPECT_EQ(t.renderer.levelChunkSize, 0.0f);  // frustum_cull off beats --cullcell 8
  EXPECT_EQ(t.lighting.lit, 0);                // --lighting fast beats the configured lighting
  EXPECT_EQ(t.loop.windowWidth, 1280);
  EXPECT_EQ(t.loop.windowHeight, 900);
  EXPECT_EQ(t.movement.pose.yawMode, 1);
  EXPECT_EQ(t.shotFeedback.tracerTravelling, 0);
  EXPECT_EQ(t.renderer.textureSizeCap, 512);

  // A configured "fast" without --lighting gives the fast mode.
  Config fast;
  fast.fullLighting = false;
  tune::Tuning u;
  // With default Options, the configured fast lighting applies. The chunk size stays at 12, so a
  // default Config does not turn culling off.
  ApplyStartupOverrides(CollectStartupOverrides(Options{}, fast), u);
  EXPECT_EQ(u.lighting.lit, 0);
  EXPECT_EQ(u.renderer.levelChunkSize, 12.0f);
}

}  // namespace

// The server's limit of players from one network address comes from "config.txt".
TEST(StartupOverrides, PerAddressLimitFromTheConfiguration) {
  const struct {
    const char* text;
    int32_t limit;
  } cases[] = {{"", 8}, {"max_clients_per_address = 16\n", 16}, {"max_clients_per_address = 0\n", 0}};
  for (const auto& c : cases) {
    testsupport::TempFolder folder;
    const std::string path = folder.Path() + "/config.txt";
    testsupport::WriteTextFile(path, c.text);
    testing::internal::CaptureStdout();
    // LoadConfigFile may print while reading, so its output is captured and discarded.
    const Config config = LoadConfigFile(path);
    testing::internal::GetCapturedStdout();
    tune::Tuning t;
    // Starting from 99, which none of the rows expect, shows the configured limit is always
    // written, including the default 8 from an empty file.
    t.network.connectionsPerAddress = 99;
    ApplyStartupOverrides(CollectStartupOverrides(Options{}, config), t);
    EXPECT_EQ(t.network.connectionsPerAddress, c.limit) << c.text;
  }
}
