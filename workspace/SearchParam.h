#pragma once

// The periodic-search setting that WM_USER_SEARCH_PARAM points to: periodic is on when its low
// byte is 1; minutes is the search period.
struct SearchParam
{
    int periodic = 0;
    int minutes = 0;
};
