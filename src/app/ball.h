// Ball motion, serve, hits on both paddles, points and wall bounces.
#pragma once

void updateBall();

// Ball back to the centre with the serve velocity, countdown restarted.
void serveReset();
