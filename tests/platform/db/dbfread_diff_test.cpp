// Our dBase reader against an independent one (python3-dbfread) on real tables: every value
// both read must agree, type by type. Left out: tables dbfread misreads (dbase_03.dbf, whose
// first field it takes from the wrong bytes) or reads differently on purpose (dBase IV memos,
// where it ignores the stored length and reads on to the end mark: dbase_8b.dbf; a record size
// that leaves out the deletion flag, which it takes as it stands: stations_with_deleted.dbf).
#include "DbTestUtil.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Prints, per table, "T <record count>" and then one line per record: its values as
// tag:hex(UTF-8 text), tags s text, n number, d date, t date-time, b logical, z none,
// x anything else. A table dbfread cannot read prints "E <message>".
const char* const kScript = R"PY(
import sys, datetime, decimal
from dbfread import DBF
def cell(v):
    if v is None: return 'z:'
    if isinstance(v, bool): return 'b:' + ('True' if v else 'False').encode().hex()
    if isinstance(v, (int, float, decimal.Decimal)): return 'n:' + repr(float(v)).encode().hex()
    if isinstance(v, datetime.datetime): return 't:' + v.strftime('%Y-%m-%d %H:%M:%S').encode().hex()
    if isinstance(v, datetime.date): return 'd:' + v.isoformat().encode().hex()
    if isinstance(v, str): return 's:' + v.encode('utf-8').hex()
    return 'x:'
for path in sys.argv[1:]:
    try:
        # No page named: both readers take Windows-1252.
        enc = 'cp1252' if DBF(path, load=False).header.language_driver == 0 else None
        t = DBF(path, load=True, encoding=enc)
        names = [f.name for f in t.fields if f.type != '0']  # the hidden null-flags field
        lines = ['\t'.join(cell(r[n]) for n in names) for r in t.records]
        print('T', len(lines))
        for l in lines: print(l)
    except Exception as e:
        print('E', type(e).__name__)
)PY";

std::string Unhex(const std::string& h)
{
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

std::string RunPython(const std::string& script, const std::vector<std::string>& files)
{
    std::string cmd = "/usr/bin/python3 " + script;
    for (const auto& f : files)
        cmd += " '" + f + "'";
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST(DbfreadDiff, OurValuesAgreeWithAnIndependentReader)
{
    const std::string dir = dbtest::RealTablesDir();
    if (dir.empty())
        GTEST_SKIP() << "the real tables are not beside this clone";
    if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-dbfread is not installed";
    const std::vector<std::string> files = {
        "infused-dbf/dbase_30.dbf", "infused-dbf/dbase_31.dbf",
        "infused-dbf/dbase_83.dbf", "infused-dbf/dbase_f5.dbf",
        "infused-dbf/cp1251.dbf", "infused-dbf/foxprodb/calls.dbf", "infused-dbf/foxprodb/contacts.dbf",
        "DANS-KNAW-dans-dbf-lib/dbase3plus/types/MEMOTEST.DBF", "DANS-KNAW-dans-dbf-lib/dbase4/types/FLOAT.DBF",
        "DANS-KNAW-dans-dbf-lib/foxpro26/foxprospecial/FPROALL.DBF", "albfernandez-javadbf/provincias_es.dbf",
        "albfernandez-javadbf/countries.dbf", "albfernandez-javadbf/numbers2.dbf", "GeospatialPython-pyshp/latin1.dbf",
        "GeospatialPython-pyshp/blockgroups.dbf", "incubus-DBD-XBase/types.dbf", "luads-php-xbase/dBase/dBaseIV.dbf",
        "Valentin-Kaiser-go-dbase/database/employees.dbf",
        // Double-byte text; and deleted records, which both readers leave out.
        "albfernandez-javadbf/gbk.dbf", "tmontaigu-dbase-rs/cp936.dbf", "albfernandez-javadbf/test_delete.dbf",
        "DANS-KNAW-dans-dbf-lib/dbase3plus/cars_del2/cars.dbf",
        "yortus-DBFFile/PYACFL.DBF", "yortus-DBFFile/vfp9_30.dbf", "incubus-DBD-XBase/test.dbf"};
    std::vector<std::string> paths;
    for (const auto& f : files)
        paths.push_back(dir + "/" + f);
    const std::string script = dbtest::ScratchDir() + "/dump.py";
    dbtest::WriteBytes(script, kScript);
    std::istringstream out(RunPython(script, paths));

    int compared = 0, tables = 0;
    std::string line;
    for (const auto& path : paths) {
        ASSERT_TRUE(std::getline(out, line)) << path;
        if (line.rfind("E ", 0) == 0)
            continue;  // dbfread cannot read it
        ++tables;
        const int count = std::stoi(line.substr(2));
        TTable t;
        t.SetTableName(path);
        t.Open();
        EXPECT_EQ(t.RecordCount(), count) << path;
        for (int r = 0; r < count; ++r, t.Next()) {
            ASSERT_TRUE(std::getline(out, line));
            std::istringstream cells(line);
            std::string cell;
            for (int f = 0; std::getline(cells, cell, '\t'); ++f) {
                ASSERT_LT(f, t.Fields().Count()) << path;
                const char tag = cell[0];
                const std::string theirs = Unhex(cell.substr(2));
                std::string ours;
                try {
                    ours = t.Fields()[f].AsString();
                } catch (const EDatabaseError& e) {
                    ADD_FAILURE() << path << " record " << r + 1 << " field " << f << ": " << e.what();
                    continue;
                }
                const std::string where = path + " record " + std::to_string(r + 1) + " field " +
                                          t.Fields()[f].DisplayName();
                switch (tag) {
                case 's': {
                    // We keep memos' line breaks as LF and drop trailing blanks of text fields.
                    std::string expect;
                    for (size_t i = 0; i < theirs.size(); ++i)
                        if (!(theirs[i] == '\r' && i + 1 < theirs.size() && theirs[i + 1] == '\n'))
                            expect += theirs[i];
                    if (t.Fields()[f].DataType() == TFieldType::ftString)
                        expect.erase(expect.find_last_not_of(' ') + 1);
                    EXPECT_EQ(ours, expect) << where;
                    break;
                }
                case 'n':
                    EXPECT_NEAR(std::stod(ours), std::stod(theirs), 1e-9 * std::max(1.0, std::fabs(std::stod(theirs))))
                        << where;
                    break;
                case 'd': case 't': case 'b':
                    EXPECT_EQ(ours, theirs) << where;
                    break;
                case 'z':
                    EXPECT_EQ(ours, "") << where;
                    break;
                default:
                    continue;
                }
                ++compared;
            }
        }
    }
    EXPECT_GE(tables, 12);
    EXPECT_GT(compared, 10000);
}

}  // namespace
