[crc]
constants.xml=1664403470
resources.xml=454288663
shapes.xml=2718608287
