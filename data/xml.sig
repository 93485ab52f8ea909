[crc]
bonuses.xml=1840628838
constants.xml=1664403470
resources.xml=837994765
shapes.xml=2718608287
stripes.xml=3216689806
