// GoogleTest entry point for widget tests: one QApplication for the whole run, with the program's
// font, so that widgets measure as they do in the program.
#include "ProgramFont.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ApplyProgramFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
