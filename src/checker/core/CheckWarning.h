#pragma once

// The kinds of place where a test file acts otherwise than its author probably meant. The report lists them
// in this order.
enum class CheckWarning {
    Utf16,
    Utf8,
    ByteOrderMark,
    NoQuestion,
    CutOffByEnd,
    CutOffByCtrlZ,
    CtrlZ,
    NoCorrectOption,
    NoOptions,
    TooManyOptions,
    SeveralCorrect,
    CorrectMarkInText,
    NoQuestionLine,
    SeveralQuestionLines,
    EndLineAlone,
    StrayLine,
    LongLine,
    TooWide,
    ZeroByte,
    LoneCr,
    NoSeparator,
    TextBeforeMarker,
    Mnemonic,
    EmptyOption,
};

// How many options of one block the test window shows (besides the correct one past them).
inline constexpr int OptionLimit = 4096;
