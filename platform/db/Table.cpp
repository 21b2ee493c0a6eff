#include "platform/db/Table.h"

#include "platform/db/ByteSource.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfTable.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/TableData.h"

#include <algorithm>
#include <cctype>

const char* FieldTypeName(TFieldType t)
{
    static const char* const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
        "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftLargeint", "ftTimeStamp"};
    size_t i = size_t(t);
    return i < std::size(names) ? names[i] : "ftUnknown";
}

const std::string& TField::DisplayName() const { return FTable->FData->FieldDefs()[size_t(FIndex)].Name; }
TFieldType TField::DataType() const { return FTable->FData->FieldDefs()[size_t(FIndex)].DataType; }
int TField::Size() const { return FTable->FData->FieldDefs()[size_t(FIndex)].Size; }
std::string TField::AsString() const { return FTable->FieldText(FIndex); }

TField& TFields::operator[](int i)
{
    if (i < 0 || i >= Count())
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return FItems[size_t(i)];
}

TTable::TTable() = default;
TTable::~TTable() = default;

void TTable::SetTableName(const std::string& name)
{
    if (Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    FTableName = name;
}

void TTable::SetActive(bool value)
{
    if (value == Active())
        return;
    FFields.FItems.clear();
    FData.reset();
    FCurrent = -1;
    FLoaded = false;
    FBOF = FEOF = true;
    if (!value)
        return;
    if (FTableName.empty())
        throw EDatabaseError("Table name is empty");
    FData = OpenTableData(FTableName);
    for (int i = 0; i < int(FData->FieldDefs().size()); ++i)
        FFields.FItems.emplace_back(*this, i);
    First();
}

void TTable::CheckActive() const
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

bool TTable::IsEmpty() const
{
    CheckActive();
    return FData->RecordCount() == 0;
}

int TTable::RecordCount() const
{
    CheckActive();
    return FData->RecordCount();
}

std::string TTable::MissingMemoFile() const
{
    CheckActive();
    return FData->MissingMemoFile();
}

void TTable::GoTo(int index)
{
    if (index != FCurrent) {
        FCurrent = index;
        FLoaded = false;
    }
}

void TTable::First()
{
    CheckActive();
    bool empty = FData->RecordCount() == 0;
    GoTo(empty ? -1 : 0);
    FBOF = true;
    FEOF = empty;
}

void TTable::Last()
{
    CheckActive();
    bool empty = FData->RecordCount() == 0;
    GoTo(empty ? -1 : FData->RecordCount() - 1);
    FBOF = empty;
    FEOF = true;
}

void TTable::Next()
{
    CheckActive();
    if (FCurrent + 1 < FData->RecordCount()) {
        GoTo(FCurrent + 1);
        FBOF = FEOF = false;
    } else {
        FEOF = true;
    }
}

void TTable::Prior()
{
    CheckActive();
    if (FCurrent > 0) {
        GoTo(FCurrent - 1);
        FBOF = FEOF = false;
    } else {
        FBOF = true;
    }
}

int TTable::RecNo() const
{
    CheckActive();
    return FCurrent + 1;
}

void TTable::SetRecNo(int value)
{
    CheckActive();
    if (value < 1 || value > FData->RecordCount() || value - 1 == FCurrent)
        return;
    GoTo(value - 1);
    FBOF = FEOF = false;
}

std::string TTable::FieldText(int field)
{
    CheckActive();
    if (FCurrent < 0)
        return {};
    if (!FLoaded) {
        FData->ReadRecord(FCurrent);
        FLoaded = true;
    }
    return FData->FieldText(field);
}

std::unique_ptr<TTableData> OpenTableData(const std::string& fileName)
{
    std::string ext;
    size_t dot = fileName.find_last_of("./");
    if (dot != std::string::npos && fileName[dot] == '.')
        ext = fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "db")
        return OpenParadoxTable(fileName);
    if (ext == "dbf")
        return OpenDbfTable(fileName);
    // Any other name: a Paradox header has its fixed layout, a dBase header its version byte.
    {
        auto src = TByteSource::FromFile(fileName);
        if (LooksLikeParadox(*src))
            return OpenParadoxTable(fileName);
    }
    return OpenDbfTable(fileName);
}
