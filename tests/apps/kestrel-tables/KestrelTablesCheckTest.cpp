// kestrel-tables check, pack, export and import, run as the real program on copies of
// the demo work folder with one fault each: the lines it prints, its exit status, and
// that nothing on disk changes.
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the real kestrel-tables program against a throwaway copy of the demo work folder and
// compares its printed text, exit status and files with exact expectations. The fixture copies the
// folder before each test; a test then edits files with writeText and replaceAll, calls tables,
// and reads output and errors, which the next call replaces. Tests that expect a refusal compare a
// snapshot or a file's text from before the run with the state after it. Inputs and captures
// outside the work folder sit beside it under root, so they do not disturb a snapshot of work.
std::string readText(const fs::path& path) {
    // Binary mode keeps CRLF, LF and byte-order marks as they are, which the CSV comparisons
    // depend on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that can't be opened reads as an empty string rather than an error, so a test that
    // needs the file to exist has to rule out "" itself.
    out << in.rdbuf();
    return out.str();
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // any program started next reads it. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again: "a" to "aa" turns "aba" into "aabaa". The searched text must not be
    // empty, as it would then match at every position and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Every file under dir with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // Folders are recorded as "/", so an empty folder that appears or vanishes shows up as well.
    // Keys are relative to dir, and the map sorts them, so the order of the directory walk has no
    // effect.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files[fs::relative(entry.path(), dir).string()] =
            entry.is_regular_file() ? readText(entry.path()) : "/";
    return files;
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xml>\n";
// Also used as the expected result of an import, so the attribute order and the empty attributes
// must match what the program writes, byte for byte.
const std::string kRow1 = "<item id=\"1\" name=\"亚瑟\" job=\"1\" sub=\"\" main=\"\" skills=\"\"/>\n";
const std::string kRow2 = "<item id=\"2\" name=\"梅林\" job=\"2\" sub=\"21\" main=\"3\" skills=\"3_7\"/>\n";

// Hero.xml of the demo with its second row (line 4) replaced by row.
std::string heroWith(const std::string& row) {
    // The result has two rows only. The row with key 3, which the export test finds in the demo,
    // is not carried over.
    return kHead + kRow1 + row + "</xml>\n";
}

// One change to a fresh demo copy and the full text check must print for it. The files are written
// first, then the edits are applied to txtTemp.work. Since expected is compared whole, it has to
// hold every line in printed order. The name template_ needs its underscore because template is a
// C++ keyword.
struct FaultCase {
    const char* name;
    std::map<std::string, std::string> files;                   // work-relative path -> content
    std::vector<std::pair<std::string, std::string>> template_; // txtTemp.work edits: from -> to
    std::vector<std::string> args;                              // after "check --work WORK"
    std::string expected;                                       // stdout, "{w}" the work folder
    int exitCode;
};

// Owns the temporary root, the copy of the demo folder in it and the text captured from the latest
// run. Paths in expected messages are built from these members, as the temporary location is known
// only at run time.
class KestrelTablesCheckTest : public ::testing::Test {
protected:
    // Called by the test framework before each test, and again by the fault loop for each case.
    // The work folder must not exist at that point: fs::copy without an overwrite option fails on
    // files already there.
    void SetUp() override {
        const char* source = std::getenv("KESTREL_SOURCE_DIR");
        // A fatal check, so that no path is built from a null pointer when the variable is unset.
        ASSERT_NE(source, nullptr);
        fs::copy(fs::path(source) / "apps/kestrel-tools/demo-work", work, fs::copy_options::recursive);
    }

    // Takes the arguments without the program name, which is put in front here, and returns the
    // program's exit status. Both captures are rewritten by each call, so check output and errors
    // before calling again.
    int tables(std::vector<std::string> args) {
        args.insert(args.begin(), KESTREL_TABLES_BIN);
        const fs::path out = root / "out.txt";
        const fs::path err = root / "err.txt";
        const int rc = kestrel::test::RunProgram(args, {.out = kestrel::test::Output::File,
                                                        .err = kestrel::test::Output::File,
                                                        .outFile = out.string(),
                                                        .errFile = err.string()});
        output = readText(out);
        errors = readText(err);
        return rc;
    }

    std::string expand(std::string text) const {
        replaceAll(text, "{w}", work.string());
        return text;
    }

    // Must stay declared before work, whose initializer uses it: members are initialized in
    // declaration order.
    kestrel::test::TempDir root{"kestrel-tables-check"};
    fs::path work = root / "work";
    std::string output, errors;
};

// The baseline for the fault cases below: as the untouched demo prints nothing, each line they get
// comes from their own change.
TEST_F(KestrelTablesCheckTest, TheDemoWorkFolderHasNoFaults) {
    EXPECT_EQ(tables({"check", "--work", work.string()}), 0) << output << errors;
    EXPECT_EQ(output, "");
}

TEST_F(KestrelTablesCheckTest, EachFaultIsOneLineAndFailsTheCheck) {
    const std::string hero = "{w}/xml/Hero.xml:4: table \"Hero\" row key ";
    const std::string list = "{w}/txtTemp.work:1: table \"Hero\"";
    // Some cases also edit the template so that the cell meets the intended check. Clearing the
    // reference of "main" makes "3x" fail as a number instead of as a missing key; the "tit5" tail
    // in the searched text picks that column, as "skills" refers to Skill too. In the
    // multi-reference case "3_98__7" splits at the underscores into 3, 98, an empty part and 7,
    // giving one line for 98 and one for the empty part. A row with an empty key is named by its
    // position, "row 1".
    const std::vector<FaultCase> cases = {
        {"int cell holds text",
         {{"xml/Hero.xml",
           heroWith("<item id=\"2\" name=\"梅林\" job=\"2\" sub=\"21\" main=\"3x\" skills=\"\"/>\n")}},
         {{"\"biaoName\":\"Skill\"},\n \"tit5\"", "\"biaoName\":\"\"},\n \"tit5\""}},
         {},
         hero + "2 column \"main\": \"3x\" is not a 32-bit whole number\n",
         1},
        {"duplicate key",
         {{"xml/Hero.xml",
           heroWith("<item id=\"1\" name=\"梅林\" job=\"2\" sub=\"21\" main=\"3\" skills=\"\"/>\n")}},
         {},
         {},
         hero + "1 column \"id\": key 1 is also held by the row at line 3\n",
         1},
        {"empty and non-numeric keys",
         {{"xml/Hero.xml",
           kHead + "<item id=\"\" name=\"a\" job=\"1\"/>\n<item id=\"x1\" name=\"b\" job=\"1\"/>\n</xml>\n"}},
         {},
         {},
         "{w}/xml/Hero.xml:3: table \"Hero\" row 1 column \"id\": the key is empty\n"
         "{w}/xml/Hero.xml:4: table \"Hero\" row key x1 column \"id\": key \"x1\" is not a 32-bit whole "
         "number\n",
         1},
        {"dangling single reference",
         {{"xml/Hero.xml",
           heroWith("<item id=\"2\" name=\"梅林\" job=\"2\" sub=\"21\" main=\"99\" skills=\"3\"/>\n")}},
         {},
         {},
         hero + "2 column \"main\": refers to key \"99\" of table \"Skill\", which has no such row\n",
         1},
        {"dangling and empty parts of a multi-reference",
         {{"xml/Hero.xml",
           heroWith("<item id=\"2\" name=\"梅林\" job=\"2\" sub=\"21\" main=\"3\" skills=\"3_98__7\"/>\n")}},
         {},
         {},
         hero +
             "2 column \"skills\": \"3_98__7\" refers to key \"98\" of table \"Skill\", which has no such "
             "row\n" +
             hero + "2 column \"skills\": \"3_98__7\" holds an empty reference\n",
         1},
        {"type not in the type map",
         {{"xml/Hero.xml",
           heroWith("<item id=\"2\" name=\"梅林\" job=\"3\" sub=\"\" main=\"3\" skills=\"\"/>\n")}},
         {},
         {},
         hero + "2 column \"job\": type \"3\" is not in the type map\n",
         1},
        {"child type not in the child-type map",
         {{"xml/Hero.xml",
           heroWith("<item id=\"2\" name=\"梅林\" job=\"2\" sub=\"23\" main=\"3\" skills=\"\"/>\n")}},
         {},
         {},
         hero + "2 column \"sub\": child type \"23\" is not in the child-type map of type \"2\"\n",
         1},
        {"required display cell empty",
         {{"xml/Hero.xml", heroWith("<item id=\"2\" job=\"2\" sub=\"21\" main=\"3\" skills=\"\"/>\n")}},
         {},
         {},
         hero + "2 column \"name\": the required cell is empty\n",
         1},
        {"int array cell holds text",
         {{"xml/Hero.xml",
           heroWith("<item id=\"2\" name=\"梅林\" job=\"2\" sub=\"21\" main=\"3\" skills=\"a\"/>\n")}},
         {{"\"isMore\":1,\"isKey\":0,\"biaoName\":\"Skill\"", "\"isMore\":0,\"isKey\":0,\"biaoName\":\"\""}},
         {},
         hero + "2 column \"skills\": \"a\" is not a list of whole numbers\n",
         1},
        {"malformed XML",
         {{"xml/Skill.xml", kHead + "<item id=\"3\" name=\"火<球\"/>\n</xml>\n"}},
         {},
         {"Skill"},
         "{w}/xml/Skill.xml:3: table \"Skill\": not well-formed XML (raw '<' in an attribute value; write it "
         "as "
         "&lt;)\n",
         1},
        {"table file without a template",
         {{"xml/Monster.xml", kHead + "</xml>\n"}},
         {},
         {},
         "{w}/xml/Monster.xml:1: table \"Monster\": the table has no template in txtTemp.work\n",
         1},
        {"table named that has no template",
         {},
         {},
         {"Nope"},
         "{w}/xml/Nope.xml:1: table \"Nope\": the table has no template in txtTemp.work\n",
         1},
        {"unknown type code",
         {},
         {{"\"titName\":\"name\",\"showTitName\":\"名称\",\"type\":1",
           "\"titName\":\"name\",\"showTitName\":\"名称\",\"type\":6"}},
         {"Hero"},
         list + ": column \"name\": type code 6 is none of 0 int, 1 string, 2 int array, 3 array of int "
                "arrays, 4 float, 5 bool\n",
         1},
        {"type column that is no column",
         {},
         {{"\"typeName\":\"job\"", "\"typeName\":\"jobs\""}},
         {"Hero"},
         list + ": type column \"jobs\" (typeName) is no column\n",
         1},
        {"reference to a table without a template",
         {},
         {{"\"biaoName\":\"Skill\"},\n \"tit5\"", "\"biaoName\":\"Spell\"},\n \"tit5\""}},
         {"Hero"},
         list + " column \"main\": refers to table \"Spell\", which has no template\n",
         1},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a clean demo copy, or faults of earlier cases would add lines to
        // its output. The folder goes first because SetUp can't copy over existing files.
        fs::remove_all(work);
        SetUp();
        for (const auto& [path, text] : c.files)
            writeText(work / path, text);
        if (!c.template_.empty()) {
            std::string text = readText(work / "txtTemp.work");
            for (const auto& [from, to] : c.template_) {
                // Without this check, a demo template whose wording had changed would leave the
                // edit without effect, and the case would run on an unedited folder.
                ASSERT_NE(text.find(from), std::string::npos) << from;
                replaceAll(text, from, to);
            }
            writeText(work / "txtTemp.work", text);
        }
        // Taken after the case's own edits, so a later difference can only come from the program.
        const auto before = snapshot(work);
        std::vector<std::string> args = {"check", "--work", work.string()};
        // Table names limit the check to those tables. With none given, the files in the xml
        // folder are covered too, which is how Monster.xml is found.
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(tables(args), c.exitCode) << errors;
        EXPECT_EQ(output, expand(c.expected));
        EXPECT_EQ(snapshot(work), before);
    }
}

// Three states that leave nothing to check against: no work folder, a template list cut off in the
// middle of its JSON, and no template list. Each exits with 1 and explains itself on stderr, while
// the row faults above go to stdout.
TEST_F(KestrelTablesCheckTest, NothingToCheckAgainstFails) {
    EXPECT_EQ(tables({"check", "--work", (root / "none").string()}), 1);
    EXPECT_EQ(errors, (root / "none").string() + ": the work folder does not exist\n");
    writeText(work / "txtTemp.work", "{\"len\":1,\"temp0\":");
    EXPECT_EQ(tables({"check", "--work", work.string()}), 1);
    EXPECT_EQ(output, "");
    // Only the path is required here, so the wording of the parse error may change.
    EXPECT_NE(errors.find(work.string() + "/txtTemp.work"), std::string::npos) << errors;
    fs::remove(work / "txtTemp.work");
    EXPECT_EQ(tables({"check", "--work", work.string()}), 1);
    EXPECT_EQ(errors, work.string() + "/txtTemp.work: the work folder has no template list\n");
}

// Without --out the model goes into the work folder, as the tools' bundler scene does.
TEST_F(KestrelTablesCheckTest, PackWritesIntoTheWorkFolderByDefaultAndSaysWhere) {
    const fs::path model = work / "code" / "XMLDataModle.cs";
    ASSERT_EQ(tables({"pack", "--work", work.string(), (work / "xml" / "Hero.xml").string()}), 0) << errors;
    // Only the end of the output is fixed; other lines may come before it.
    EXPECT_TRUE(output.ends_with("OK! " + model.string() + "\n")) << output;
    EXPECT_NE(readText(model).find("{\"Hero\",\""), std::string::npos);
}

TEST_F(KestrelTablesCheckTest, PackRefusesTablesWithFaultsAndWritesNothing) {
    const fs::path model = root / "out" / "XMLDataModle.cs";
    const std::string hero = (work / "xml" / "Hero.xml").string();
    const std::string skill = (work / "xml" / "Skill.xml").string();
    // A good pack comes first, so that there is a model file the refused runs could damage.
    ASSERT_EQ(tables({"pack", "--work", work.string(), "--out", model.string(), hero, skill}), 0) << errors;
    const std::string packed = readText(model);
    // Reading a missing file gives "", so this also proves that the model was written.
    ASSERT_NE(packed, "");

    // A table packed alone is still checked against the tables it refers to.
    writeText(work / "xml" / "Skill.xml", kHead + "<item id=\"3\" name=\"火球\"\n</xml>\n");
    // Covers all of root, so the model in out is compared along with the work folder.
    auto before = snapshot(root.path());
    EXPECT_EQ(tables({"pack", "--work", work.string(), "--out", model.string(), hero}), 1);
    EXPECT_NE(output.find(skill + ":4: table \"Skill\": not well-formed XML"), std::string::npos) << output;
    EXPECT_EQ(errors, "1 faults; nothing packed\n");
    // The two capture files lie in root and are rewritten by the run itself, so they are left out
    // on both sides of the comparison.
    before.erase("out.txt");
    before.erase("err.txt");
    auto after = snapshot(root.path());
    after.erase("out.txt");
    after.erase("err.txt");
    EXPECT_EQ(after, before);

    // Skill is well-formed again but holds only key 3, so the reference to 9 is the single fault
    // of this run.
    writeText(work / "xml" / "Skill.xml", kHead + "<item id=\"3\" name=\"火球\"/>\n</xml>\n");
    writeText(work / "xml" / "Hero.xml",
              heroWith("<item id=\"2\" name=\"梅林\" job=\"2\" sub=\"21\" main=\"9\" skills=\"\"/>\n"));
    EXPECT_EQ(tables({"pack", "--work", work.string(), "--out", model.string(), hero, skill}), 1);
    EXPECT_EQ(output,
              hero + ":4: table \"Hero\" row key 2 column \"main\": refers to key \"9\" of table \"Skill\", "
                     "which has no such row\n");
    EXPECT_EQ(readText(model), packed);
}

// A table exported and imported again is the same file; what a spreadsheet may do to
// the text (byte-order mark, LF endings, columns reordered, quoted fields) reads back.
TEST_F(KestrelTablesCheckTest, ExportThenImportGivesTheSameTable) {
    const fs::path csv = root / "hero.csv";
    const fs::path table = work / "xml" / "Hero.xml";
    const std::string original = readText(table);
    ASSERT_EQ(tables({"export", "--work", work.string(), "Hero", csv.string()}), 0) << errors;
    EXPECT_EQ(output, "exported 3 rows to " + csv.string() + "\n");
    // Columns come in template order and lines end in CRLF. Empty cells stay as empty fields, so
    // each record has the header's six fields.
    EXPECT_EQ(readText(csv), "id,name,job,sub,main,skills\r\n"
                             "1,亚瑟,1,,,\r\n"
                             "2,梅林,2,21,3,3_7\r\n"
                             "3,薇薇安,2,22,7,7_9\r\n");
    ASSERT_EQ(tables({"import", "--work", work.string(), "Hero", csv.string()}), 0) << errors;
    EXPECT_EQ(output, "imported 3 rows into " + table.string() + "\n");
    EXPECT_EQ(readText(table), original);

    // Byte-order mark, reversed columns, LF endings, a blank line, and a quoted field with a
    // comma, doubled quotes and a line break, all in one input.
    writeText(csv, "\xEF\xBB\xBFskills,main,sub,job,name,id\n"
                   "7_9,7,22,2,\"薇薇安, \"\"湖\"\"\n中\",3\n"
                   "\n"
                   ",,,1,亚瑟,1\n");
    ASSERT_EQ(tables({"import", "--work", work.string(), "Hero", csv.string()}), 0) << errors;
    // Import replaces the table rather than merging into it: key 2 is not in the CSV, so its row
    // is gone. Row 1 comes out before row 3 although the CSV has them the other way round. The
    // line break is written as &#10;, because an XML parser turns a raw one in an attribute value
    // into a space.
    EXPECT_EQ(readText(table),
              kHead + kRow1 +
                  "<item id=\"3\" name=\"薇薇安, &quot;湖&quot;&#10;中\" job=\"2\" sub=\"22\" "
                  "main=\"7\" skills=\"7_9\"/>\n</xml>\n");
    ASSERT_EQ(tables({"export", "--work", work.string(), "Hero", csv.string()}), 0) << errors;
    // The line break inside the quoted field stays a plain LF, while records end in CRLF.
    EXPECT_EQ(readText(csv), "id,name,job,sub,main,skills\r\n"
                             "1,亚瑟,1,,,\r\n"
                             "3,\"薇薇安, \"\"湖\"\"\n中\",2,22,7,7_9\r\n");
}

// A table that refers to itself is checked against the rows imported, not the file they
// replace.
TEST_F(KestrelTablesCheckTest, ImportChecksReferencesToItselfAgainstTheImportedRows) {
    std::string list = readText(work / "txtTemp.work");
    const std::string from = "\"biaoName\":\"Skill\"},\n \"tit5\"";
    ASSERT_NE(list.find(from), std::string::npos);
    // Points column "main" at Hero itself; "skills" still refers to Skill.
    replaceAll(list, from, "\"biaoName\":\"Hero\"},\n \"tit5\"");
    writeText(work / "txtTemp.work", list);
    writeText(work / "xml" / "Hero.xml", kHead + kRow1 + "</xml>\n");
    const fs::path csv = root / "in.csv";
    const std::string header = "id,name,job,sub,main,skills\n";

    // Row 1 refers to key 5, which is in the CSV but not yet in the file on disk, so the import
    // succeeds only if the new rows are the ones searched.
    writeText(csv, header + "1,a,1,,5,\n5,b,1,,,\n");
    ASSERT_EQ(tables({"import", "--work", work.string(), "Hero", csv.string()}), 0) << output << errors;
    const std::string imported = readText(work / "xml" / "Hero.xml");
    EXPECT_NE(imported.find("<item id=\"5\""), std::string::npos) << imported;

    // The reverse: key 1 is in the file on disk but not among the new rows, so the reference must
    // fail.
    writeText(csv, header + "5,b,1,,1,\n");
    EXPECT_EQ(tables({"import", "--work", work.string(), "Hero", csv.string()}), 1);
    EXPECT_EQ(output, csv.string() + ":2: table \"Hero\" row key 5 column \"main\": refers to key \"1\" of "
                                     "table \"Hero\", which has no such row\n");
    EXPECT_EQ(readText(work / "xml" / "Hero.xml"), imported);
}

// A refused import names the CSV line and changes no file of the work folder.
TEST_F(KestrelTablesCheckTest, ImportRefusesBadTextAndBadRows) {
    const std::string header = "id,name,job,sub,main,skills\n";
    // Two special forms of errors steer the loop: an empty one marks the case that names a table
    // without a template, and one ending in ": " is compared as a prefix only.
    struct Case {
        const char* name;
        std::string csv;
        std::string out;    // stdout, "{c}" the CSV file
        std::string errors; // stderr
    };
    const std::vector<Case> cases = {
        {"empty file", "", "", "nothing imported: {c}:1: no header row of column names\n"},
        {"unknown column", "id,name,job,sub,main,skills,extra\n", "",
         "nothing imported: {c}:1: \"extra\" is not a column of table \"Hero\"\n"},
        {"missing column", "id,name,job,sub,main\n", "",
         "nothing imported: {c}:1: the header lacks column \"skills\"\n"},
        {"column twice", "id,name,job,sub,main,skills,id\n", "",
         "nothing imported: {c}:1: column \"id\" is named twice\n"},
        {"short record", header + "1,a,1,,\n", "",
         "nothing imported: {c}:2: 5 fields where the header has 6\n"},
        {"quote not closed", header + "1,\"a,1,,,\n2,b,1,,,\n", "",
         "nothing imported: {c}:2: a quoted field is not closed\n"},
        {"text after a closing quote", header + "1,\"a\"b,1,,,\n", "",
         "nothing imported: {c}:2: a closing quote is followed by more than a comma or the end of the "
         "line\n"},
        {"stray quote", header + "1,a\"b,1,,,\n", "",
         "nothing imported: {c}:2: a quote inside a field that does not start with one\n"},
        {"not UTF-8", header + "1,\xC3\x28,1,,,\n", "", "nothing imported: {c}:2: not valid UTF-8\n"},
        {"control character XML cannot carry", header + "1,a\x01,1,,,\n", "", "nothing imported: "},
        {"rows with faults", header + "1,a,1,,,\n1,b,2,21,99,\n",
         "{c}:3: table \"Hero\" row key 1 column \"id\": key 1 is also held by the row at line 2\n"
         "{c}:3: table \"Hero\" row key 1 column \"main\": refers to key \"99\" of table \"Skill\", which "
         "has no such row\n",
         "2 faults; nothing imported\n"},
        {"no such table", "", "", ""},
    };
    const fs::path csv = root / "in.csv";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(csv, c.csv);
        const auto before = snapshot(work);
        const std::string table = c.errors.empty() ? "Nope" : "Hero";
        EXPECT_EQ(tables({"import", "--work", work.string(), table, csv.string()}), 1);
        std::string out = c.out, err = c.errors;
        replaceAll(out, "{c}", csv.string());
        replaceAll(err, "{c}", csv.string());
        EXPECT_EQ(output, out);
        if (c.errors.empty())
            EXPECT_EQ(errors, "no template named \"Nope\" in " + work.string() + "/txtTemp.work\n");
        else if (err.ends_with(": "))
            EXPECT_TRUE(errors.starts_with(err)) << errors;
        else
            EXPECT_EQ(errors, err);
        EXPECT_EQ(snapshot(work), before);
    }
    // A missing argument exits with 2, apart from the 1 of a refused import.
    EXPECT_EQ(tables({"import", "--work", work.string(), "Hero"}), 2);
    // The folders no/dir do not exist and export does not create them, so it fails.
    EXPECT_EQ(tables({"export", "--work", work.string(), "Hero", (root / "no" / "dir" / "x.csv").string()}),
              1);
    EXPECT_NE(errors.find("nothing exported: "), std::string::npos) << errors;
}

} // namespace
