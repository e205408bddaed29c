// The kestrel-tables command line, run as a real program on a real work folder.
#include "tests/tools/ToolTestSupport.h"
#include "tools/JMMain.h"
#include "tools/SetXML.h"
#include "tools/TxtMain.h"

#include <gtest/gtest.h>

using namespace CoolFramework;
namespace fs = std::filesystem;

namespace {

// The tool runs as a separate process and sees none of the static lists here, so SetUp puts
// templates and rows on disk and the tests judge by exit status, output and files.
class KestrelTablesTest : public tooltest::WorkFolderTest {
protected:
    void SetUp() override {
        WorkFolderTest::SetUp();
        XMLTempVO hero;
        hero.tempName = "Hero";
        hero.showName = "英雄";
        hero.isCreatCode = 1;
        hero.titleList.push_back({.titName = "id", .isKey = 1, .msg = "编号"});
        hero.titleList.push_back({.titName = "name", .type = 1, .isMust = 1});
        XMLTempVO item = hero;
        // Differs from Hero in its name and in asking for no class, which is why both lines of the
        // list output show the same display name.
        item.tempName = "Item";
        item.isCreatCode = 0;
        TxtMain::TEMPJSONLIST = {hero, item};
        ASSERT_TRUE(TxtMain::creatTxt());
        // Must be set before init, which loads the table that TEMPNAME names.
        SetXML::TEMPNAME = "Hero";
        SetXML table;
        table.init();
        // Saved with key 2 first; dump later prints key 1 first, because the table is kept in key
        // order. The quotes in the first name test the escaping in both XML and JSON.
        for (const auto& [id, name] : {std::pair{"2", "Bo \"B\""}, std::pair{"1", "Ann"}}) {
            ItemDic row;
            row["id"] = id;
            row["name"] = name;
            // Needed in each round, as a successful save sets isNew back to false.
            table.isNew = true;
            ASSERT_TRUE(table.saveItem(row));
        }
    }

    // Runs the tool; returns its exit status and leaves its output in `output`.
    int tables(std::vector<std::string> args) {
        // The program's path has to be the first element of the list that run receives.
        args.insert(args.begin(), KESTREL_TABLES_BIN);
        const fs::path out = root / "out.txt";
        const int rc = tooltest::run(args, "", out.string());
        output = tooltest::readText(out);
        return rc;
    }

    std::string output;
};

TEST_F(KestrelTablesTest, ListDumpAndCode) {
    ASSERT_EQ(tables({"list", "--work", work.string()}), 0);
    EXPECT_EQ(output, "0\tHero\t英雄\t2 columns\tcode\n1\tItem\t英雄\t2 columns\n");

    ASSERT_EQ(tables({"dump", "--work", work.string(), "Hero"}), 0);
    EXPECT_EQ(output, "{\"id\":\"1\",\"name\":\"Ann\"}\n{\"id\":\"2\",\"name\":\"Bo \\\"B\\\"\"}\n");
    // An unknown table name ends with status 1.
    EXPECT_EQ(tables({"dump", "--work", work.string(), "Nope"}), 1);

    // Without a table name, code writes classes for the templates that ask for one. Naming Item
    // writes its class although its isCreatCode is 0.
    ASSERT_EQ(tables({"code", "--work", work.string()}), 0);
    EXPECT_EQ(output, "wrote " + (work / "code" / "Hero.cs").string() + "\n");
    EXPECT_FALSE(fs::exists(work / "code" / "Item.cs"));
    ASSERT_EQ(tables({"code", "--work", work.string(), "Item"}), 0);
    EXPECT_TRUE(fs::exists(work / "code" / "Item.cs"));

    // A template file that is valid JSON but holds no templates must fail, not pass for an empty
    // list.
    tooltest::writeText(work / "txtTemp.work", "{\"len\":2}");
    EXPECT_EQ(tables({"list", "--work", work.string()}), 1);
}

TEST_F(KestrelTablesTest, PackPrintsAProgressLinePerTable) {
    const fs::path hero = work / "xml" / "Hero.xml";
    const fs::path item = work / "xml" / "Item.xml";
    tooltest::writeText(item, "<xml>\n</xml>\n");
    // Nothing in this test creates out/models; the tool has to make the folders itself.
    const fs::path model = root / "out" / "models" / "XMLDataModle.cs";
    ASSERT_EQ(
        tables({"pack", "--work", work.string(), "--out", model.string(), hero.string(), item.string()}), 0);
    const std::string heroText = tooltest::readText(hero);
    const std::string heroPacked = JMMain::GZipCompressString(heroText);
    const std::string itemPacked = JMMain::GZipCompressString("<xml>\n</xml>\n");
    // The printed position counts from 1. Both sizes are in bytes, the second being the length of
    // the base64 text and not of the gzip data.
    EXPECT_EQ(output, "[1/2] Hero: " + std::to_string(heroText.size()) + " -> " +
                          std::to_string(heroPacked.size()) + " bytes\n[2/2] Item: 13 -> " +
                          std::to_string(itemPacked.size()) + " bytes\nOK! " + model.string() + "\n");
    const std::string text = tooltest::readText(model);
    EXPECT_NE(text.find("            {\"Hero\",\"" + heroPacked + "\"},\n"), std::string::npos);

    EXPECT_EQ(
        tables({"pack", "--work", work.string(), "--out", model.string(), (work / "missing.xml").string()}),
        1);
    // The failed run leaves the model of the successful one untouched.
    EXPECT_EQ(tooltest::readText(model), text);
}

// Float and bool cells are checked as the generated fields read them and packed as
// every other cell is.
TEST_F(KestrelTablesTest, FloatAndBoolColumnsAreCheckedAndPacked) {
    XMLTempVO stat;
    stat.tempName = "Stat";
    stat.showName = "属性";
    stat.titleList.push_back({.titName = "id", .isKey = 1});
    stat.titleList.push_back({.titName = "speed", .type = 4});
    stat.titleList.push_back({.titName = "alive", .type = 5});
    TxtMain::TEMPJSONLIST.push_back(stat);
    // The list in memory has to reach txtTemp.work before the tool can know about Stat.
    ASSERT_TRUE(TxtMain::creatTxt());
    const fs::path file = work / "xml" / "Stat.xml";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n";
    // Row 3 shows that empty float and bool cells pass, as neither column is marked isMust.
    const std::string good = head + "<item id=\"1\" speed=\"1.5\" alive=\"true\"/>\n" +
                             "<item id=\"2\" speed=\"-3e2\" alive=\"false\"/>\n" +
                             "<item id=\"3\" speed=\"\" alive=\"\"/>\n</xml>\n";
    tooltest::writeText(file, good);
    ASSERT_EQ(tables({"check", "--work", work.string(), "Stat"}), 0) << output;
    // A check without findings prints nothing.
    EXPECT_EQ(output, "");
    const fs::path model = root / "out" / "XMLDataModle.cs";
    ASSERT_EQ(tables({"pack", "--work", work.string(), "--out", model.string(), file.string()}), 0) << output;
    EXPECT_NE(tooltest::readText(model).find("{\"Stat\",\"" + JMMain::GZipCompressString(good) + "\"}"),
              std::string::npos);

    tooltest::writeText(file, head + "<item id=\"1\" speed=\"fast\" alive=\"True\"/>\n" +
                                  "<item id=\"2\" speed=\"inf\" alive=\"1\"/>\n" +
                                  "<item id=\"3\" speed=\"1e39\" alive=\"false\"/>\n</xml>\n");
    EXPECT_EQ(tables({"check", "--work", work.string(), "Stat"}), 1);
    const std::string at = file.string() + ":";
    // The faults come in file order, and within a row in column order. The check goes on after a
    // fault, so one run lists them all.
    EXPECT_EQ(output,
              at + "3: table \"Stat\" row key 1 column \"speed\": \"fast\" is not a finite number\n" + at +
                  "3: table \"Stat\" row key 1 column \"alive\": \"True\" is neither true nor false\n" + at +
                  "4: table \"Stat\" row key 2 column \"speed\": \"inf\" is not a finite number\n" + at +
                  "4: table \"Stat\" row key 2 column \"alive\": \"1\" is neither true nor false\n" + at +
                  "5: table \"Stat\" row key 3 column \"speed\": \"1e39\" is outside the range of a 32-bit "
                  "float\n");
}

} // namespace
