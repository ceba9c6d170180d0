/*
 * Checks that the report on each file from NativeAdviceCases contains every line expected for it,
 * as a whole line but in no particular order.
 */
#include "AdviceCases.h"
#include "AppFixture.h"

#include "checker/window/Checker.h"

class EncodingAdvice : public AppTest, public testing::WithParamInterface<AdviceCase> { };

// The advice in the report names the file as the teacher's tools need it, whatever its name holds.
TEST_P(EncodingAdvice, NamesTheSystemsToolsAndTheFile)
{
    const AdviceCase &c = GetParam();
    WriteTestFile(QByteArray(c.bytes.data(), static_cast<qsizetype>(c.bytes.size())), c.fileName);
    const CheckReport report = Checker::Check(c.fileName);
    // The test folder's path is known only at run time, so an expected line may hold %DIR% in its
    // place. The path is put in with the system's own separators, which on Windows turns "/" into
    // "\".
    const QString folder = QDir::toNativeSeparators(m_folder.Path());
    for (const std::string &line : c.lines) {
        const QString expected = QString::fromStdString(line).replace(QStringLiteral("%DIR%"), folder);
        EXPECT_TRUE(report.lines.contains(expected)) << "missing: " << expected.toStdString() << "\n"
                                                     << report.lines.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EncodingAdvice, testing::ValuesIn(NativeAdviceCases()),
    [](const auto &info) { return std::string(info.param.name); });
