// The map sheet library's entry points, found in its file by name as a host
// that loads sheet libraries finds them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Library.h"
#include "sheet/mappanel/GeoFramework.h"
#include "sheet/mappanel/Mappanel.h"
#include "sheet/SheetDrawInfo.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"

namespace {

using CreateInstanceFn = CMappanel* (*)();
using IntFn = int (*)();
using TextFn = const char* (*)();

// Each test loads the library anew into its own fixture. What a test body makes from it, such as
// the sheet held by a unique_ptr, is destroyed before the library member, so the sheet's
// destructor still has its library object.
class MappanelExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMapEngine::Set(nullptr);
        std::string error;
        // A failed load here is fatal, so gtest skips the test body and no test goes on to bind
        // names from a library that is not there.
        ASSERT_TRUE(library.Load(KX_MAPPANEL_PATH, &error)) << error;
    }
    template <class Fn>
    Fn Bind(const char* name)
    {
        // The cast is unchecked: Fn has to match the exported function's real signature, and a
        // name that is not found comes back as a null pointer that must not be called.
        return reinterpret_cast<Fn>(library.Symbol(name));
    }
    platform::Library library;
};

} // namespace

TEST_F(MappanelExports, TheFiveEntryPointsAreThereByName)
{
    for (const char* name : {"CreateInstance", "GetSheetID", "GetSheetButtonTitle", "GetSheeDescription", "IsSetup"})
        EXPECT_NE(library.Symbol(name), nullptr) << name;
    EXPECT_EQ(Bind<IntFn>("GetSheetID")(), 1);
    EXPECT_STREQ(Bind<TextFn>("GetSheetButtonTitle")(), "GPS");
    EXPECT_STREQ(Bind<TextFn>("GetSheeDescription")(),
                 "It is a seat where tracks are displayed on the map based on the GPS data. ");
}

TEST_F(MappanelExports, TheButtonTitleIsLoadedOnceAndKept)
{
    auto title = Bind<TextFn>("GetSheetButtonTitle");
    const char* first = title();
    const char* second = title();
    // On two char pointers this compares addresses, not letters, so a title loaded again into
    // another buffer would fail here even with the same text.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "GPS");
}

// Linux has no mapping product: IsSetup answers 0, and a sheet the factory
// makes draws its plain sheet without asking for a map.
TEST_F(MappanelExports, WithoutTheProductIsSetupIsZeroAndTheSheetDrawsNoMap)
{
    EXPECT_EQ(Bind<IntFn>("IsSetup")(), 0);
    // The caller owns what CreateInstance returns, hence the unique_ptr.
    std::unique_ptr<CMappanel> map(Bind<CreateInstanceFn>("CreateInstance")());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetSheetID(), 1);
    map->Init(nullptr, nullptr, 0, nullptr, 1);
    EXPECT_FALSE(map->IsMapAvailable());
    EXPECT_TRUE(map->IsNotInstalled());
    platform::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(200, 100));
    platform::DrawContext dc(bitmap);
    CSheetDrawInfo info;
    info.SetDC(&dc);
    info.SetSheetRect(platform::Rect{0, 0, 200, 100});
    map->OnDraw(&info);
    EXPECT_EQ(map->GetClientRect(), (platform::Rect{0, 0, 199, 99}));
    EXPECT_EQ(map->GetWorkBitmapSize(), (platform::Size{500, 500})) << "no work bitmap was made bigger";
}
