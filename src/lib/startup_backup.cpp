#include "startup_backup.hpp"
