// Field data types as the table component reports them.
#pragma once

enum class TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftLargeint, ftTimeStamp
};

// String fields are the ones whose width follows their declared size: dBase character and
// varchar fields and Paradox alpha fields. Everything else (numbers, dates, logicals, memos
// and blobs) has a display width of its own, unrelated to the bytes it takes in a record.
inline bool IsStringField(TFieldType t) { return t == TFieldType::ftString; }

const char* FieldTypeName(TFieldType t);
