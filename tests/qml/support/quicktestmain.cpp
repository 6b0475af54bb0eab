/*
 * Runs the Qt Quick tests as kiv_quicktest, without a prepare hook.
 */
#include "quicktestsetup.h"

int main(int argc, char **argv)
{
    return runQuickTests(argc, argv, "kiv_quicktest");
}
