// Names proposed for files made from titles: one valid file name each.
#include "platform/app/FileNames.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ValidFileName, TitlesBecomeOneNameEveryFileSystemAccepts)
{
    struct Case {
        QString title, name;
    };
    // Trimming runs on the replaced text: "../.." becomes "..-.." and, losing its trailing dots,
    // "..-". Reserved device names gain an underscore before the extension, while COM10 is not
    // reserved and stays. The last case caps 300 characters at 200.
    const std::vector<Case> cases = {
        {"Relatório Analítico (Abate / Matéria Prima)", "Relatório Analítico (Abate - Matéria Prima)"},
        {"Reporting Matéria-Prima", "Reporting Matéria-Prima"},
        {"a\\b:c", "a-b-c"},
        {"Quanto? *Tudo* \"já\" <x> | y", "Quanto_ _Tudo_ _já_ _x_ _ y"},
        {QString("linha\num\ttab"), "linha_um_tab"},
        {"  fim com pontos... ", "fim com pontos"},
        {"../..", "..-"},
        {"...", "relatorio"},
        {"", "relatorio"},
        {"CON", "CON_"},
        {"nul.txt", "nul_.txt"},
        {"COM10", "COM10"},
        {QString(300, QChar(0x00e1)), QString(200, QChar(0x00e1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(c.name, tapp::validFileName(c.title));
    }
    // A title of blanks trims to nothing, so the caller's fallback replaces the default
    // "relatorio".
    EXPECT_EQ(QString("saida"), tapp::validFileName(" ", "saida"));
}
