// The DOS shell, through the real readers on the headless host.
#include <gtest/gtest.h>

#include "tests/services_support.h"
