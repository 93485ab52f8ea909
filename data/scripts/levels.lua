-- The levels of the game, easiest first. scripts\main.lua plays them in
-- this order; after the last one the game is won.
--
-- How to make a level: copy a row below and change its values.
--   stripes  how many stripes of holes slide across the board (1 to 4)
--   speed    how fast they scroll, in pixels per second; the stripes take
--            turns in direction (the first goes right, the next left, ...)
--            and each lower stripe is a little faster (speed_step)
--   shapes   the shape ids in play (1 to 5, see properties\shapes.xml):
--            the holes of the stripes and the shapes of the pipeline use
--            only these
--   holes    holes per stripe; 16 fill the board's width exactly (a
--            stripe of fewer is shorter than the board and leaves a gap;
--            one of more slides in only part of the way)
--   target   the score that wins the level (a shape put into a hole scores
--            shape_points, a stripe filled to the last hole adds
--            stripe_bonus and a new stripe takes its place)
--   time     seconds to reach the target; the level is lost when the time
--            runs out, or when the pipeline overflows
--   feed     milliseconds between two new shapes in the pipeline
--   overflow the pipeline overflows when it holds this many shapes
-- The holes of a stripe repeat the level's shapes in order, starting one
-- shape further on each stripe. A lost level costs a life and is played
-- again; the game is over when no life is left.
levels = {
  { stripes = 1, speed = 20, shapes = { 1 },             holes = 16, target = 50,  time = 120, feed = 2500, overflow = 12 },
  { stripes = 1, speed = 30, shapes = { 1, 2 },          holes = 16, target = 80,  time = 120, feed = 2200, overflow = 12 },
  { stripes = 2, speed = 30, shapes = { 1, 2 },          holes = 16, target = 120, time = 120, feed = 2000, overflow = 11 },
  { stripes = 2, speed = 40, shapes = { 1, 2, 3 },       holes = 16, target = 150, time = 120, feed = 1900, overflow = 11 },
  { stripes = 2, speed = 45, shapes = { 1, 2, 3 },       holes = 16, target = 180, time = 110, feed = 1800, overflow = 10 },
  { stripes = 3, speed = 45, shapes = { 1, 2, 3, 4 },    holes = 16, target = 200, time = 110, feed = 1700, overflow = 10 },
  { stripes = 3, speed = 55, shapes = { 1, 2, 3, 4 },    holes = 16, target = 230, time = 100, feed = 1600, overflow = 10 },
  { stripes = 3, speed = 60, shapes = { 1, 2, 3, 4, 5 }, holes = 16, target = 260, time = 100, feed = 1500, overflow = 9 },
  { stripes = 4, speed = 65, shapes = { 1, 2, 3, 4, 5 }, holes = 16, target = 300, time = 95,  feed = 1400, overflow = 9 },
  { stripes = 4, speed = 75, shapes = { 1, 2, 3, 4, 5 }, holes = 16, target = 350, time = 90,  feed = 1300, overflow = 8 },
}

-- Scoring and the rules every level shares.
shape_points = 10
stripe_bonus = 30
speed_step = 5  -- pixels per second added to each lower stripe
start_lives = 3
