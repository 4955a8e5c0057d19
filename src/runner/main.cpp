#include "atrium/application.hpp"

int main(int argc, char** argv) { return atrium::runApplication(argc, argv); }
