#include <QApplication>
#include <gtest/gtest.h>

// The edit and tree operations work on real widgets, which need an application object.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
