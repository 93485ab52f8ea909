[crc]
amulets.xml=1091508262
bonus_levels.xml=1589062640
bonuses.xml=1840628838
constants.xml=3849672935
resources.xml=3944370570
shapes.xml=2718608287
stripes.xml=3216689806
