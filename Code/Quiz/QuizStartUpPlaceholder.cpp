// Placeholder of the quiz engine's start-up and tick until they are built: nothing.
#include "Quiz/QuizEngine.h"

void tQuizEngine::Initialise() {}
void tQuizEngine::Update() {}
